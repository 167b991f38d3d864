// The module-level browser calls on the module's own table, and the table
// copying rule. Kept apart from the registry so the browser host can use
// them without pulling in the factory.

#include <algorithm>
#include <cstring>
#include <utility>

#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/OneShotManager.h"

namespace FB {
namespace Npapi {

namespace {

// How much of the entries from `first` to `end` of the browser's table its
// size covers, in whole entries.
size_t coveredLength(const NPNetscapeFuncs* table, const char* first, const char* end) {
  const char* tableEnd = reinterpret_cast<const char*>(table) + table->size;
  if (tableEnd <= first) return 0;
  const size_t length = static_cast<size_t>(std::min(end, tableEnd) - first);
  return length - length % sizeof(void*);
}

}  // namespace

NpapiPluginModule::NpapiPluginModule() { std::memset(&m_npnFuncs, 0, sizeof(m_npnFuncs)); }

NpapiPluginModule::~NpapiPluginModule() {}

// An entry is taken only when the browser's table reaches it: a table
// shorter than its version implies ends where its size says.
#define ZVK_COPY_COVERED(member)                                 \
  do {                                                           \
    if (NP_TABLE_COVERS(src, member)) dst->member = src->member; \
  } while (0)

void NpapiPluginModule::copyBrowserFunctions(NPNetscapeFuncs* dst, const NPNetscapeFuncs* src) {
  dst->size = src->size;
  dst->version = src->version;
  ZVK_COPY_COVERED(geturl);
  ZVK_COPY_COVERED(posturl);
  ZVK_COPY_COVERED(requestread);
  ZVK_COPY_COVERED(newstream);
  ZVK_COPY_COVERED(write);
  ZVK_COPY_COVERED(destroystream);
  ZVK_COPY_COVERED(status);
  ZVK_COPY_COVERED(uagent);
  ZVK_COPY_COVERED(memalloc);
  ZVK_COPY_COVERED(memfree);
  ZVK_COPY_COVERED(memflush);
  ZVK_COPY_COVERED(reloadplugins);
  // From NPN_GetURLNotify through NPN_SetException: one run in table order,
  // as far as the table reaches.
  const char* first = reinterpret_cast<const char*>(&src->geturlnotify);
  const char* end = reinterpret_cast<const char*>(&src->setexception) + sizeof(src->setexception);
  std::memcpy(&dst->geturlnotify, first, coveredLength(src, first, end));
  ZVK_COPY_COVERED(construct);
  if (src->version >= 23) {
    ZVK_COPY_COVERED(scheduletimer);
    ZVK_COPY_COVERED(unscheduletimer);
  }
  if (src->version >= 16) {
    ZVK_COPY_COVERED(pushpopupsenabledstate);
    ZVK_COPY_COVERED(poppopupsenabledstate);
  }
  if (src->version >= 18) ZVK_COPY_COVERED(enumerate);
  dst->pluginthreadasynccall = &OneShotManager::enqueueEntry;
  if (src->version >= 21) {
    ZVK_COPY_COVERED(getvalueforurl);
    ZVK_COPY_COVERED(setvalueforurl);
    ZVK_COPY_COVERED(getauthenticationinfo);
  }
}

#undef ZVK_COPY_COVERED

void* NpapiPluginModule::MemAlloc(uint32_t size) const {
  return m_npnFuncs.memalloc ? m_npnFuncs.memalloc(size) : nullptr;
}

void NpapiPluginModule::MemFree(void* ptr) const {
  if (m_npnFuncs.memfree) m_npnFuncs.memfree(ptr);
}

NPIdentifier NpapiPluginModule::GetStringIdentifier(const NPUTF8* name) const {
  return m_npnFuncs.getstringidentifier ? m_npnFuncs.getstringidentifier(name) : nullptr;
}

void NpapiPluginModule::GetStringIdentifiers(const NPUTF8** names, int32_t nameCount,
                                             NPIdentifier* identifiers) const {
  if (m_npnFuncs.getstringidentifiers) {
    m_npnFuncs.getstringidentifiers(names, nameCount, identifiers);
  }
}

NPIdentifier NpapiPluginModule::GetIntIdentifier(int32_t intid) const {
  return m_npnFuncs.getintidentifier ? m_npnFuncs.getintidentifier(intid) : nullptr;
}

bool NpapiPluginModule::IdentifierIsString(NPIdentifier identifier) const {
  return m_npnFuncs.identifierisstring ? m_npnFuncs.identifierisstring(identifier) : true;
}

NPUTF8* NpapiPluginModule::UTF8FromIdentifier(NPIdentifier identifier) const {
  return m_npnFuncs.utf8fromidentifier ? m_npnFuncs.utf8fromidentifier(identifier) : nullptr;
}

std::string NpapiPluginModule::StringFromIdentifier(NPIdentifier identifier) const {
  NPUTF8* text = UTF8FromIdentifier(identifier);
  if (!text) return std::string();
  std::string copy(text);
  MemFree(text);
  return copy;
}

// Asking for the identifier of the text ourselves keeps the identifier
// alive in browsers that let the ones nobody asked for go, so it cannot come
// back later naming another text.
const std::string* NpapiPluginModule::KeepIdentifierText(NPIdentifier identifier,
                                                         const std::string& text) const {
  if (const std::string* kept = KeptIdentifierText(identifier)) return kept;
  if (!IdentifierIsString(identifier) || GetStringIdentifier(text.c_str()) != identifier) {
    return nullptr;
  }
  return &m_identifierTexts.emplace(identifier, text).first->second;
}

const std::string& NpapiPluginModule::IdentifierText(NPIdentifier identifier) const {
  if (const std::string* kept = KeptIdentifierText(identifier)) return *kept;
  m_unkeptText = StringFromIdentifier(identifier);
  return m_unkeptText;
}

int32_t NpapiPluginModule::IntFromIdentifier(NPIdentifier identifier) const {
  return m_npnFuncs.intfromidentifier ? m_npnFuncs.intfromidentifier(identifier) : 1;
}

void NpapiPluginModule::ReleaseVariantValue(NPVariant* variant) const {
  if (m_npnFuncs.releasevariantvalue) m_npnFuncs.releasevariantvalue(variant);
}

NPObject* NpapiPluginModule::RetainObject(NPObject* npobj) const {
  return m_npnFuncs.retainobject ? m_npnFuncs.retainobject(npobj) : npobj;
}

void NpapiPluginModule::ReleaseObject(NPObject* npobj) const {
  if (m_npnFuncs.releaseobject) m_npnFuncs.releaseobject(npobj);
}

}  // namespace Npapi
}  // namespace FB
