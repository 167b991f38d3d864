#ifndef NPAPICORE_MODULEPIN_H_
#define NPAPICORE_MODULEPIN_H_

// Keeps the plug-in library loaded for the rest of the process. Browsers
// unload a plug-in library some time after its last instance; our threads
// and the main-thread calls they queue may still run code of ours then, so
// once the browser has initialised us the library stays until exit.

namespace FB {
namespace Npapi {

// True when the library that holds this code is (now) pinned. Idempotent.
bool pinOwnLibrary();

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_MODULEPIN_H_
