// LastingState.h - the one instance of a stand-in library's state, and how
// Reset starts it afresh.
#ifndef NY_KERNEL_LASTINGSTATE_H
#define NY_KERNEL_LASTINGSTATE_H

#include <new>

namespace nyRecord {

// Built in static storage and never destroyed: a plug-in's static
// destructors, or a host's exit handler printing a report, may call in
// after the library's own statics are gone. Default-constructing State must
// allocate nothing, so that the first call cannot throw either.
template <typename State>
State& LastingState() {
    alignas(State) static unsigned char storage[sizeof(State)];
    static State* const instance = new (storage) State;
    return *instance;
}

// Forgets everything the state holds, its memory included. Moving a
// default-constructed State in allocates nothing and cannot throw.
template <typename State>
void ResetLastingState() {
    LastingState<State>() = State{};
}

}  // namespace nyRecord

#endif  // NY_KERNEL_LASTINGSTATE_H
