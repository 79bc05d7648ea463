// vekQObjClass.h - object classes, their objects, and the custom entity
// class base.
//
// Index
//   [objclass]  vekObjClass: module slots 0-19, then slots 20-28
//   [obj]       vekObj: slots 0-8
//   [custom]    vekCustomClass: object class slots, then slots 29-31
//
// Slot numbers count the destructor as one slot, as the host's compiler
// does; the host calls every entry through the table by slot.
#ifndef VEK_QOBJCLASS_H
#define VEK_QOBJCLASS_H

#include <stdint.h>

#include "vekAbi.h"
#include "vekEngine.h"
#include "vekQModule.h"

class vekObj;

// ---- [objclass] -------------------------------------------------------------

// A module that stands for one kind of host object and makes reference-
// counted objects of it. Lives in tracked memory; the host owns it.
class VEK_SDK_API vekObjClass : public vekModuleClass {
public:
    // As the module's, and reserved1 0; dataSize and reserved2 keep the zero
    // fill.
    vekObjClass();
    vekObjClass(const vekObjClass& source);
    vekObjClass& operator=(const vekObjClass& source);

    ~vekObjClass() override;  // slot 0
    // Prints "\n  Creating object: '%s'" with name when the count is 0, then
    // counts up.
    void AddRef() override;   // slot 5
    void Release() override;  // slot 6: counts down, destroys nothing
    long Create() override;   // slot 11: as the module's, 0

    // A new object holding one reference to this class, owned by the caller
    // (delete it before the class); null when tracked memory has no block,
    // and then the count is unchanged.
    virtual vekObj* CreateObj();  // slot 20
    // 1 when the class is of the named type, 0 when not; 0 for every text
    // here, null included.
    virtual int Identify(char* type);  // slot 21
    // Identify for a constant text, never exported (vekModuleClass's
    // GetParam(const char*) says why).
    template <typename ConstText = const char*>
    int Identify(const char* type) {
        return Identify(const_cast<char*>(type));
    }
    // Hooks for derived classes and the host: nothing happens here.
    virtual void ParamChanged(vekParam* param);  // slot 22
    virtual void PrintInfo();                    // slot 23
    virtual void LoadData(unsigned char* data);  // slot 24: no byte read
    virtual void SaveData(unsigned char* data);  // slot 25: no byte written
    virtual uint32_t GetDataSize();              // slot 26: dataSize
    virtual uint32_t GetClassID();               // slot 27: classID
    virtual void SetClassID(uint32_t id);        // slot 28: 0 is ignored

    uint32_t reserved1;  // offset 412: 0 from construction, otherwise only copied
    uint32_t dataSize;   // offset 416: the zero fill's until the host sets it
    uint32_t reserved2;  // offset 420: never written here, only copied
};
VEK_LAYOUT_CHECKS_BEGIN
VEK_CHECK_FIELD(vekObjClass, refCount, reserved1, 412, 4);
VEK_CHECK_FIELD(vekObjClass, reserved1, dataSize, 416, 4);
VEK_CHECK_FIELD(vekObjClass, dataSize, reserved2, 420, 4);
VEK_CHECK_SIZE32(vekObjClass, 424);
VEK_LAYOUT_CHECKS_END

// ---- [obj] ------------------------------------------------------------------

// One object of a class, holding one reference to it for its whole life.
// Lives in tracked memory; destroy every object before its class.
class VEK_SDK_API vekObj {
public:
    VEK_TRACKED_OPERATORS

    explicit vekObj(vekObjClass* objClass);   // takes a class reference; objClass not null
    vekObj(const vekObj& source);             // takes a reference of its own
    vekObj& operator=(const vekObj& source);  // swaps the references it holds

    virtual ~vekObj();  // slot 0: drops the reference
    // The text the class's GetName returns, owned by the class.
    virtual char* GetName();          // slot 1
    virtual vekObjClass* GetClass();  // slot 2: the class, not owned
    // Data hooks: nothing happens here, neither the pointer nor a byte is
    // read or changed; both sizes are 0 whatever the class's dataSize.
    virtual void LoadData(unsigned char** data);    // slot 3
    virtual void SaveData(unsigned char** data);    // slot 4
    virtual uint32_t GetDataSize();                 // slot 5: 0
    virtual void LoadData_2(unsigned char** data);  // slot 6
    virtual void SaveData_2(unsigned char** data);  // slot 7
    virtual uint32_t GetDataSize_2();               // slot 8: 0

    vekObjClass* objClass;  // offset 4: not owned
};
VEK_LAYOUT_CHECKS_BEGIN
VEK_CHECK_OFFSET32(vekObj, objClass, 4);
VEK_CHECK_WIDTH(vekObj, objClass, sizeof(void*));
VEK_CHECK_SIZE32(vekObj, 8);
VEK_LAYOUT_CHECKS_END

// ---- [custom] ---------------------------------------------------------------

// The base of every custom entity class: answers to "custom" and takes
// static and dynamic entities from the host. No fields of its own.
class VEK_SDK_API vekCustomClass : public vekObjClass {
public:
    vekCustomClass();
    vekCustomClass(const vekCustomClass& source);
    vekCustomClass& operator=(const vekCustomClass& source);

    ~vekCustomClass() override;  // slot 0
    // 1 for "custom" in any letter case, the whole text; 0 otherwise, null
    // included.
    int Identify(char* type) override;  // slot 21
    using vekObjClass::Identify;        // its const char* form

    // [host, per static entity at world build] A derived class takes the
    // entity: 0 when it did; it stores its event routine, instance and flags
    // word in the record, which stays the host's. VEK_E_FAIL (0x80004005,
    // not provided) here, touching neither argument.
    virtual long CreateCustomStatic(vekQEntityRef* entity, void* keySource);  // slot 29
    // VEK_E_FAIL here; no float is read.
    virtual long CreateCustomDynamic(float* const values);  // slot 30
    // Defined by the engine's world library, never by a plug-in; its result
    // is the world library's.
    virtual long CreateCustomDynamicEvent(float* const values);  // slot 31
};
VEK_CHECK_SIZE32(vekCustomClass, 424);

#endif  // VEK_QOBJCLASS_H
