#ifndef ZVKINSTALLPLUGIN_ZVKINSTALLPLUGINAPI_H_
#define ZVKINSTALLPLUGIN_ZVKINSTALLPLUGINAPI_H_

// zvkinstallpluginAPI: what page script sees of the installer plug-in. Its
// seven members answer at once, except updatePlugin, whose results come later
// through the page's functions. Every member first makes sure the page is
// served (a refused page, or a plug-in that is gone, gets the refusal error).
// Main thread only.

#include <string>

#include <boost/weak_ptr.hpp>

#include "common/zvkupdateAPI.h"
#include "ScriptingCore/JSAPIAuto.h"

namespace zvk {

class zvkinstallplugin;

class zvkinstallpluginAPI : public FB::JSAPIAuto {
 public:
  zvkinstallpluginAPI(const boost::shared_ptr<zvkinstallplugin>& plugin,
                      const FB::BrowserHostPtr& host);
  ~zvkinstallpluginAPI() override;

  FB::variant echo(const FB::variant& value) { return value; }
  void updatePlugin(const std::string& url, const FB::JSObjectPtr& success,
                    const FB::JSObjectPtr& failure, const FB::JSObjectPtr& progress);
  std::string getVersion();
  std::string getErrorString(int code);
  std::string getMasterVersion();
  std::string getPackageType() { return std::string(); }
  std::string getInstallType() { return std::string(); }

 private:
  // Registers `method` behind the served-page guard.
  void registerServedMethod(const std::string& name, const FB::CallMethodFunctor& method);
  void ensurePageServed();

  zvkupdateAPIPtr m_updater;
  boost::weak_ptr<zvkinstallplugin> m_plugin;
  FB::BrowserHostPtr m_host;
};

}  // namespace zvk

#endif  // ZVKINSTALLPLUGIN_ZVKINSTALLPLUGINAPI_H_
