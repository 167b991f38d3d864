// The module-level browser calls on the module's own table, and the table
// copying rule. Kept apart from the registry so the browser host can use
// them without pulling in the factory.

#include <cstring>
#include <utility>

#include "NpapiCore/NpapiPluginModule.h"
#include "NpapiCore/OneShotManager.h"

namespace FB {
namespace Npapi {

NpapiPluginModule::NpapiPluginModule() { std::memset(&m_npnFuncs, 0, sizeof(m_npnFuncs)); }

NpapiPluginModule::~NpapiPluginModule() {}

void NpapiPluginModule::copyBrowserFunctions(NPNetscapeFuncs* dst, const NPNetscapeFuncs* src) {
  dst->size = src->size;
  dst->version = src->version;
  dst->geturl = src->geturl;
  dst->posturl = src->posturl;
  dst->requestread = src->requestread;
  dst->newstream = src->newstream;
  dst->write = src->write;
  dst->destroystream = src->destroystream;
  dst->status = src->status;
  dst->uagent = src->uagent;
  dst->memalloc = src->memalloc;
  dst->memfree = src->memfree;
  dst->memflush = src->memflush;
  dst->reloadplugins = src->reloadplugins;
  // From NPN_GetURLNotify through NPN_SetException: one run in table order.
  const char* first = reinterpret_cast<const char*>(&src->geturlnotify);
  const char* end = reinterpret_cast<const char*>(&src->setexception) + sizeof(src->setexception);
  std::memcpy(&dst->geturlnotify, first, static_cast<size_t>(end - first));
  dst->construct = src->construct;
  if (src->version >= 23) {
    dst->scheduletimer = src->scheduletimer;
    dst->unscheduletimer = src->unscheduletimer;
  }
  if (src->version >= 16) {
    dst->pushpopupsenabledstate = src->pushpopupsenabledstate;
    dst->poppopupsenabledstate = src->poppopupsenabledstate;
  }
  if (src->version >= 18) dst->enumerate = src->enumerate;
  dst->pluginthreadasynccall = &OneShotManager::enqueueEntry;
  if (src->version >= 21) {
    dst->getvalueforurl = src->getvalueforurl;
    dst->setvalueforurl = src->setvalueforurl;
    dst->getauthenticationinfo = src->getauthenticationinfo;
  }
}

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
const std::string& NpapiPluginModule::IdentifierText(NPIdentifier identifier) const {
  if (const std::string* kept = KeptIdentifierText(identifier)) return *kept;
  std::string text = StringFromIdentifier(identifier);
  if (!IdentifierIsString(identifier) || GetStringIdentifier(text.c_str()) != identifier) {
    m_unkeptText.swap(text);
    return m_unkeptText;
  }
  return m_identifierTexts.emplace(identifier, std::move(text)).first->second;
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
