// What a DLL in Microsoft's ABI defines itself when it links no compiler
// runtime library (preset msvc).

// The compiler references _fltused from every object that uses floating
// point; the runtime library it would come from marks the image as using
// the floating-point support. Nothing reads the value.
extern "C" int _fltused = 0;
