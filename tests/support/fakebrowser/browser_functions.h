#ifndef TESTS_SUPPORT_FAKEBROWSER_BROWSER_FUNCTIONS_H_
#define TESTS_SUPPORT_FAKEBROWSER_BROWSER_FUNCTIONS_H_

// The fake browser's side of the browser function table. The entries reach
// the one FakeBrowser alive at the time (the table's functions carry no
// browser argument); without one they give their empty results.

#include "NpapiCore/npapi/declarations.h"

namespace fakebrowser {

// Fills every entry the fake browser implements; size and version are set to
// this build's full table.
void fillBrowserTable(NPNetscapeFuncs* table);

namespace npn {

void* memAlloc(uint32_t size);
void memFree(void* block);
NPObject* createObject(NPP npp, NPClass* aClass);
NPObject* retainObject(NPObject* object);
void releaseObject(NPObject* object);
void releaseVariantValue(NPVariant* variant);

bool invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
            NPVariant* result);
bool invokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t count,
                   NPVariant* result);
bool construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result);
bool getProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result);
bool setProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value);
bool removeProperty(NPP npp, NPObject* object, NPIdentifier name);
bool hasProperty(NPP npp, NPObject* object, NPIdentifier name);
bool hasMethod(NPP npp, NPObject* object, NPIdentifier name);
bool enumerate(NPP npp, NPObject* object, NPIdentifier** names, uint32_t* count);

}  // namespace npn
}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_BROWSER_FUNCTIONS_H_
