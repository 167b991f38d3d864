#ifndef NPAPICORE_NPAPIPLUGIN_H_
#define NPAPICORE_NPAPIPLUGIN_H_

// FB::Npapi::NpapiPlugin: the per-instance object behind the dispatchers. It
// turns NPAPI calls into calls on the plug-in's core and hands the browser
// the scriptable object. Main thread only. Platform subclasses add the
// window and event handling.

#include <string>

#include "NpapiCore/npapi/declarations.h"
#include "PluginCore/BrowserPlugin.h"

namespace FB {
namespace Npapi {

class NpapiBrowserHost;
typedef boost::shared_ptr<NpapiBrowserHost> NpapiBrowserHostPtr;

class NpapiPlugin : public BrowserPlugin {
 public:
  // std::runtime_error when the factory makes no core for `mimetype`.
  NpapiPlugin(const NpapiBrowserHostPtr& host, const std::string& mimetype);
  ~NpapiPlugin() override;

  void tearDown() override;
  virtual void initialize(NPMIMEType pluginType, int16_t argc, char* argn[], char* argv[]);
  virtual bool markReady();
  virtual NPError SetWindow(NPWindow* window);
  virtual NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
  virtual NPError DestroyStream(NPStream* stream, NPReason reason);
  virtual int32_t WriteReady(NPStream* stream);
  virtual int32_t Write(NPStream* stream, int32_t offset, int32_t len, void* buffer);
  virtual void StreamAsFile(NPStream* stream, const char* fname);
  virtual void Print(NPPrint* /*platformPrint*/) {}
  virtual int16_t HandleEvent(void* event);
  virtual void URLNotify(const char* url, NPReason reason, void* notifyData);
  virtual NPError GetValue(NPPVariable variable, void* value);
  virtual NPError SetValue(NPNVariable /*variable*/, void* /*value*/) { return NPERR_NO_ERROR; }

  PluginCorePtr core() const { return pluginMain; }

 protected:
  NPObject* getScriptableObject();

  NPObject* m_obj;
  NpapiBrowserHostPtr m_npHost;
  bool m_retainReturnedNPObject;
  bool m_isReady;
  std::string m_mimetype;
  std::string m_pluginName;
  std::string m_pluginDesc;
};

typedef boost::shared_ptr<NpapiPlugin> NpapiPluginPtr;

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPAPIPLUGIN_H_
