#ifndef TESTS_ZVKINSTALLPLUGIN_PLUGIN_SANDBOX_H_
#define TESTS_ZVKINSTALLPLUGIN_PLUGIN_SANDBOX_H_

// The installer plug-in as the fake browser loads it, in a sandbox made once
// for the test program: a home folder of its own (HOME, with the per-user
// data folder below it), and a copy of the plug-in library in a folder whose
// zvk-installer is a stand-in script. The plug-in looks for its installer
// beside its library first, so the stand-in is what it runs. The stand-in
// records its arguments and the package it was given, then does what the
// test told it: exit with a status, end by SIGTERM (raw status 15), or hang
// until released.

#include <functional>
#include <string>

namespace installer_test {

class PluginSandbox {
 public:
  // Made on first use; HOME points into it from then on.
  static PluginSandbox& get();

  const std::string& home() const { return home_; }
  const std::string& pluginPath() const { return pluginPath_; }
  std::string downloadsFolder() const;
  std::string logsFolder() const;
  std::string plugInsFolder() const { return home_ + "/.mozilla/plugins"; }

  // What the stand-in installer does next: "0", "1" (exit statuses),
  // "term" (killed by SIGTERM), or "hang" (until release()).
  void setInstaller(const std::string& mode);
  void release();
  // Forgets the previous run's records and the release.
  void resetInstaller();
  // The arguments of the last run, one per line, and the package it got.
  std::string installerArguments() const;
  std::string installedPackage() const;
  bool installerRan() const;
  bool installerEnded() const;

 private:
  PluginSandbox();
  std::string readFile(const std::string& name) const;

  std::string root_;
  std::string home_;
  std::string pluginDir_;
  std::string pluginPath_;
};

// Polls `done` every few milliseconds for at most five seconds.
bool waitUntil(const std::function<bool()>& done);

}  // namespace installer_test

#endif  // TESTS_ZVKINSTALLPLUGIN_PLUGIN_SANDBOX_H_
