// The one conversion between browser values and variants, both ways.

#include <string.h>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/NPObjectAPI.h"
#include "ScriptingCore/DOM/Window.h"

namespace FB {
namespace Npapi {
namespace {

typedef void (*Writer)(NpapiBrowserHost& host, NPVariant* dst, const variant& value);

void writeVoid(NpapiBrowserHost&, NPVariant* dst, const variant&) { NPVariantSetVoid(dst); }
void writeNull(NpapiBrowserHost&, NPVariant* dst, const variant&) { NPVariantSetNull(dst); }

void writeBool(NpapiBrowserHost&, NPVariant* dst, const variant& value) {
  NPVariantSetBool(dst, value.convert_cast<bool>());
}

void writeInt(NpapiBrowserHost&, NPVariant* dst, const variant& value) {
  NPVariantSetInt32(dst, value.convert_cast<int>());
}

void writeDouble(NpapiBrowserHost&, NPVariant* dst, const variant& value) {
  NPVariantSetDouble(dst, value.convert_cast<double>());
}

// The held type itself needs no conversion; numbers are the commonest
// results, since every page number arrives as a double.
void writeHeldInt(NpapiBrowserHost&, NPVariant* dst, const variant& value) {
  NPVariantSetInt32(dst, value.cast<int>());
}

void writeHeldDouble(NpapiBrowserHost&, NPVariant* dst, const variant& value) {
  NPVariantSetDouble(dst, value.cast<double>());
}

void writeText(NpapiBrowserHost& host, NPVariant* dst, const std::string& text) {
  char* copy = static_cast<char*>(host.MemAlloc(static_cast<uint32_t>(text.size() + 1)));
  if (!copy) {
    NPVariantSetNull(dst);
    return;
  }
  memcpy(copy, text.c_str(), text.size() + 1);
  NPVariantSetString(dst, copy, static_cast<uint32_t>(text.size()));
}

void writeString(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  writeText(host, dst, value.cast<std::string>());
}

void writeAsString(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  writeText(host, dst, value.convert_cast<std::string>());
}

// A long is as wide as int32 on 32-bit targets but twice as wide on 64-bit
// Linux: one beyond int32 goes as a long long of its value does (its
// decimal text) instead of failing the page's call in the int32 conversion.
void writeLong(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  const long held = value.cast<long>();
  const int32_t narrowed = static_cast<int32_t>(held);
  if (narrowed == held) {
    NPVariantSetInt32(dst, narrowed);
  } else {
    writeAsString(host, dst, value);
  }
}

void writeObject(NPVariant* dst, NPObject* object) {
  if (object) {
    NPVariantSetObject(dst, object);
  } else {
    NPVariantSetNull(dst);
  }
}

// The browser object of a proxy, retained; null for anything else. Taken
// by plain pointer: a page object's JSObjectPtr would otherwise become a
// temporary JSAPIPtr, an atomic count up and down on every value returned.
NPObject* proxiedObject(NpapiBrowserHost& host, const JSAPI* api) {
  NPObjectAPI* proxy = NPObjectAPI::asProxy(api);
  return proxy ? host.RetainObject(proxy->getNPObject()) : NULL;
}

void writeFilledObject(NpapiBrowserHost& host, NPVariant* dst, const JSObjectPtr& object) {
  writeObject(dst, proxiedObject(host, object.get()));
}

void writeList(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  const VariantList& list = value.cast<VariantList>();
  JSObjectPtr array = host.getDOMWindow()->newArray();
  if (!array) return writeObject(dst, NULL);
  for (const variant& element : list) array->Invoke("push", VariantList(1, element));
  writeFilledObject(host, dst, array);
}

void writeMap(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  const VariantMap& map = value.cast<VariantMap>();
  JSObjectPtr object = host.getDOMWindow()->newObject();
  if (!object) return writeObject(dst, NULL);
  for (const VariantMap::value_type& entry : map) object->SetProperty(entry.first, entry.second);
  writeFilledObject(host, dst, object);
}

NPObject* exportObject(NpapiBrowserHost& host, const JSAPIPtr& api, bool autoRelease) {
  if (!api) return NULL;
  if (NPObject* proxied = proxiedObject(host, api.get())) return proxied;
  return host.WrapJSAPI(api, autoRelease);
}

void writeJSObject(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  const JSObjectPtr& object = value.cast<JSObjectPtr>();
  if (!object) return writeObject(dst, NULL);
  if (NPObject* proxied = proxiedObject(host, object.get())) return writeObject(dst, proxied);
  NpapiBrowserHostPtr self = boost::static_pointer_cast<NpapiBrowserHost>(host.shared_from_this());
  writeObject(dst, NPJavascriptObject::Create(self, object, true));
}

void writeJSAPI(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  writeObject(dst, exportObject(host, value.cast<JSAPIPtr>(), true));
}

void writeWeakJSAPI(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  writeObject(dst, exportObject(host, value.cast<JSAPIWeakPtr>().lock(), false));
}

// The writer for a held type: the kinds the browser itself produces and
// most results hold come first, each an integer comparison.
Writer writerFor(const variant& value) {
  if (value.is_of_type<variant_detail::empty>()) return &writeVoid;
  if (value.is_of_type<double>()) return &writeHeldDouble;
  if (value.is_of_type<int>()) return &writeHeldInt;
  if (value.is_of_type<std::string>()) return &writeString;
  if (value.is_of_type<bool>()) return &writeBool;
  if (value.is_of_type<JSObjectPtr>()) return &writeJSObject;
  if (value.is_of_type<JSAPIPtr>()) return &writeJSAPI;
  if (value.is_of_type<variant_detail::null>()) return &writeNull;
  if (value.is_of_type<VariantList>()) return &writeList;
  if (value.is_of_type<VariantMap>()) return &writeMap;
  if (value.is_of_type<JSAPIWeakPtr>()) return &writeWeakJSAPI;
  if (value.is_of_type<char>() || value.is_of_type<unsigned char>() || value.is_of_type<short>() ||
      value.is_of_type<unsigned short>()) {
    return &writeInt;
  }
  if (value.is_of_type<long>()) return &writeLong;
  // Wider than a script int32 can say exactly: the decimal text instead.
  if (value.is_of_type<unsigned int>() || value.is_of_type<unsigned long>() ||
      value.is_of_type<long long>() || value.is_of_type<unsigned long long>()) {
    return &writeAsString;
  }
  if (value.is_of_type<float>()) return &writeDouble;
  if (value.is_of_type<std::wstring>()) return &writeAsString;
  return NULL;
}

}  // namespace

variant NpapiBrowserHost::getVariant(const NPVariant* value) {
  variant converted;
  readVariant(value, converted);
  return converted;
}

void NpapiBrowserHost::readVariant(const NPVariant* value, variant& out) {
  switch (value->type) {
    case NPVariantType_Null: out = variant_detail::null(); return;
    case NPVariantType_Bool: out = value->value.boolValue; return;
    case NPVariantType_Int32: out = static_cast<int>(value->value.intValue); return;
    case NPVariantType_Double: out = value->value.doubleValue; return;
    case NPVariantType_String:
      out.assign_moved(std::string(value->value.stringValue.UTF8Characters,
                                   value->value.stringValue.UTF8Length));
      return;
    case NPVariantType_Object:
      // Moved in: each copy of a shared reference is an atomic operation.
      out.assign_moved(pageObjectProxy(value->value.objectValue));
      return;
    case NPVariantType_Void:
    default: out = variant(); return;
  }
}

// The kept proxy is moved out and back in rather than copied: a copy of a
// shared reference is an atomic operation, and a call carries its page
// object in and out of this cache once each.
JSObjectPtr NpapiBrowserHost::pageObjectProxy(NPObject* object) {
  if (m_lastProxy && m_lastProxy.use_count() == 1 && m_lastProxy->standsFor(object)) {
    return std::move(m_lastProxy);
  }
  return boost::make_shared<NPObjectAPI>(object, self());
}

void NpapiBrowserHost::keepProxy(JSObjectPtr&& proxy) {
  if (m_isShutDown || proxy.use_count() != 1 || !NPObjectAPI::asProxy(proxy.get())) return;
  m_lastProxy = boost::static_pointer_cast<NPObjectAPI>(std::move(proxy));
}

VariantList* NpapiBrowserHost::takeArgumentList() {
  return m_argumentListsTaken < kArgumentLists ? &m_argumentLists[m_argumentListsTaken++] : NULL;
}

void NpapiBrowserHost::giveBackArgumentList(VariantList* list) {
  list->clear();
  if (list->capacity() > kMaxArgumentListCapacity) VariantList().swap(*list);
  --m_argumentListsTaken;
}

void NpapiBrowserHost::getNPVariant(NPVariant* dst, const variant& value) {
  if (Writer writer = writerFor(value)) writer(*this, dst, value);
}

}  // namespace Npapi
}  // namespace FB
