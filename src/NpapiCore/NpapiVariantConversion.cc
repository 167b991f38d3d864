// The one conversion between browser values and variants, both ways.

#include <string.h>

#include <typeinfo>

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

void writeObject(NPVariant* dst, NPObject* object) {
  if (object) {
    NPVariantSetObject(dst, object);
  } else {
    NPVariantSetNull(dst);
  }
}

// The browser object of a proxy, retained; null for anything else.
NPObject* proxiedObject(NpapiBrowserHost& host, const JSAPIPtr& api) {
  NPObjectAPI* proxy = NPObjectAPI::asProxy(api.get());
  return proxy ? host.RetainObject(proxy->getNPObject()) : NULL;
}

void writeFilledObject(NpapiBrowserHost& host, NPVariant* dst, const JSObjectPtr& object) {
  writeObject(dst, proxiedObject(host, object));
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
  if (NPObject* proxied = proxiedObject(host, api)) return proxied;
  return host.WrapJSAPI(api, autoRelease);
}

void writeJSObject(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  const JSObjectPtr& object = value.cast<JSObjectPtr>();
  if (!object) return writeObject(dst, NULL);
  if (NPObject* proxied = proxiedObject(host, object)) return writeObject(dst, proxied);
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
// most results hold come first, each a comparison of type records.
template <class T>
bool holds(const std::type_info& held) {
  return held == typeid(T);
}

Writer writerFor(const std::type_info& held) {
  if (holds<variant_detail::empty>(held)) return &writeVoid;
  if (holds<double>(held)) return &writeHeldDouble;
  if (holds<int>(held)) return &writeHeldInt;
  if (holds<std::string>(held)) return &writeString;
  if (holds<bool>(held)) return &writeBool;
  if (holds<JSObjectPtr>(held)) return &writeJSObject;
  if (holds<JSAPIPtr>(held)) return &writeJSAPI;
  if (holds<variant_detail::null>(held)) return &writeNull;
  if (holds<VariantList>(held)) return &writeList;
  if (holds<VariantMap>(held)) return &writeMap;
  if (holds<JSAPIWeakPtr>(held)) return &writeWeakJSAPI;
  if (holds<char>(held) || holds<unsigned char>(held) || holds<short>(held) ||
      holds<unsigned short>(held) || holds<long>(held)) {
    return &writeInt;
  }
  // Wider than a script int32 can say exactly: the decimal text instead.
  if (holds<unsigned int>(held) || holds<unsigned long>(held) || holds<long long>(held) ||
      holds<unsigned long long>(held)) {
    return &writeAsString;
  }
  if (holds<float>(held)) return &writeDouble;
  if (holds<std::wstring>(held)) return &writeAsString;
  return NULL;
}

}  // namespace

variant NpapiBrowserHost::getVariant(const NPVariant* value) {
  if (value->type == NPVariantType_Object) return getVariant(value, self());
  return getVariant(value, NpapiBrowserHostPtr());
}

variant NpapiBrowserHost::getVariant(const NPVariant* value, const NpapiBrowserHostPtr& self) {
  switch (value->type) {
    case NPVariantType_Null: return variant(variant_detail::null());
    case NPVariantType_Bool: return variant(value->value.boolValue);
    case NPVariantType_Int32: return variant(static_cast<int>(value->value.intValue));
    case NPVariantType_Double: return variant(value->value.doubleValue);
    case NPVariantType_String:
      return variant(std::string(value->value.stringValue.UTF8Characters,
                                 value->value.stringValue.UTF8Length));
    case NPVariantType_Object: {
      // Moved in: each copy of a shared reference is an atomic operation.
      variant object;
      object.assign_moved(
          JSObjectPtr(boost::make_shared<NPObjectAPI>(value->value.objectValue, self)));
      return object;
    }
    case NPVariantType_Void:
    default: return variant();
  }
}

void NpapiBrowserHost::getNPVariant(NPVariant* dst, const variant& value) {
  if (Writer writer = writerFor(value.get_type())) writer(*this, dst, value);
}

}  // namespace Npapi
}  // namespace FB
