// The one conversion between browser values and variants, both ways.

#include <string.h>

#include <map>
#include <typeindex>

#include <boost/thread/once.hpp>

#include "NpapiCore/NPJavascriptObject.h"
#include "NpapiCore/NPObjectAPI.h"
#include "NpapiCore/NpapiBrowserHost.h"
#include "ScriptingCore/DOM/Window.h"

namespace FB {
namespace Npapi {
namespace {

typedef void (*Writer)(NpapiBrowserHost& host, NPVariant* dst, const variant& value);
typedef std::map<std::type_index, Writer> WriterTable;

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

void writeString(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  std::string text = value.convert_cast<std::string>();
  char* copy = static_cast<char*>(host.MemAlloc(static_cast<uint32_t>(text.size() + 1)));
  if (!copy) {
    NPVariantSetNull(dst);
    return;
  }
  memcpy(copy, text.c_str(), text.size() + 1);
  NPVariantSetString(dst, copy, static_cast<uint32_t>(text.size()));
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
  NPObjectAPIPtr proxy = boost::dynamic_pointer_cast<NPObjectAPI>(api);
  return proxy ? host.RetainObject(proxy->getNPObject()) : NULL;
}

void writeFilledObject(NpapiBrowserHost& host, NPVariant* dst, const JSObjectPtr& object) {
  NPObjectAPIPtr proxy = boost::dynamic_pointer_cast<NPObjectAPI>(object);
  writeObject(dst, proxy ? host.RetainObject(proxy->getNPObject()) : NULL);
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
  JSObjectPtr object = value.cast<JSObjectPtr>();
  if (!object) return writeObject(dst, NULL);
  if (NPObject* proxied = proxiedObject(host, object)) return writeObject(dst, proxied);
  NpapiBrowserHostPtr self =
      boost::static_pointer_cast<NpapiBrowserHost>(host.shared_from_this());
  writeObject(dst, NPJavascriptObject::Create(self, object, true));
}

void writeJSAPI(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  writeObject(dst, exportObject(host, value.cast<JSAPIPtr>(), true));
}

void writeWeakJSAPI(NpapiBrowserHost& host, NPVariant* dst, const variant& value) {
  writeObject(dst, exportObject(host, value.cast<JSAPIWeakPtr>().lock(), false));
}

template <class T>
void add(WriterTable& table, Writer writer) {
  table[std::type_index(typeid(T))] = writer;
}

WriterTable* g_writers = NULL;
boost::once_flag g_writersOnce = BOOST_ONCE_INIT;

void buildWriters() {
  WriterTable* table = new WriterTable;
  add<variant_detail::empty>(*table, &writeVoid);
  add<variant_detail::null>(*table, &writeNull);
  add<bool>(*table, &writeBool);
  add<char>(*table, &writeInt);
  add<unsigned char>(*table, &writeInt);
  add<short>(*table, &writeInt);
  add<unsigned short>(*table, &writeInt);
  add<int>(*table, &writeInt);
  add<long>(*table, &writeInt);
  // Wider than a script int32 can say exactly: the decimal text instead.
  add<unsigned int>(*table, &writeString);
  add<unsigned long>(*table, &writeString);
  add<long long>(*table, &writeString);
  add<unsigned long long>(*table, &writeString);
  add<float>(*table, &writeDouble);
  add<double>(*table, &writeDouble);
  add<std::string>(*table, &writeString);
  add<std::wstring>(*table, &writeString);
  add<VariantList>(*table, &writeList);
  add<VariantMap>(*table, &writeMap);
  add<JSObjectPtr>(*table, &writeJSObject);
  add<JSAPIPtr>(*table, &writeJSAPI);
  add<JSAPIWeakPtr>(*table, &writeWeakJSAPI);
  g_writers = table;
}

}  // namespace

variant NpapiBrowserHost::getVariant(const NPVariant* value) {
  switch (value->type) {
    case NPVariantType_Null:
      return variant(variant_detail::null());
    case NPVariantType_Bool:
      return variant(value->value.boolValue);
    case NPVariantType_Int32:
      return variant(static_cast<int>(value->value.intValue));
    case NPVariantType_Double:
      return variant(value->value.doubleValue);
    case NPVariantType_String:
      return variant(std::string(value->value.stringValue.UTF8Characters,
                                 value->value.stringValue.UTF8Length));
    case NPVariantType_Object:
      return variant(JSObjectPtr(boost::make_shared<NPObjectAPI>(value->value.objectValue, self())));
    case NPVariantType_Void:
    default:
      return variant();
  }
}

void NpapiBrowserHost::getNPVariant(NPVariant* dst, const variant& value) {
  boost::call_once(&buildWriters, g_writersOnce);
  WriterTable::const_iterator writer = g_writers->find(std::type_index(value.get_type()));
  if (writer != g_writers->end()) writer->second(*this, dst, value);
}

}  // namespace Npapi
}  // namespace FB
