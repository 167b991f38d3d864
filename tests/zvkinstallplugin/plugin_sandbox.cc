/*
 * Builds, once per test process, a temporary root that holds a HOME with the plug-ins folder and a
 * folder with a copy of the plug-in library beside an executable shell script named zvk-installer.
 * Tests steer the script by writing its mode and release files, and read back what it recorded
 * (its arguments, a copy of the package, and the ran and ended markers) through the accessors.
 * resetInstaller clears those records between runs. get() makes the sandbox on first call and
 * registers removal of the whole root at process exit; waitUntil polls for results that other
 * threads or processes write.
 */
#include "plugin_sandbox.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <boost/filesystem.hpp>
#include <boost/thread/thread.hpp>

namespace fs = boost::filesystem;

namespace installer_test {
namespace {

// Records, then acts on the mode file beside it. A hang gives up after a
// minute so that no stand-in outlives a broken test for long.
const char kStandInInstaller[] =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
    "cp \"$2\" \"$dir/package\"\n"
    "touch \"$dir/ran\"\n"
    "mode=$(cat \"$dir/mode\")\n"
    "case \"$mode\" in\n"
    "  hang) n=0; while [ ! -e \"$dir/release\" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); "
    "done\n"
    "        touch \"$dir/ended\"; exit 0 ;;\n"
    "  term) touch \"$dir/ended\"; kill -TERM $$ ;;\n"
    "  *) touch \"$dir/ended\"; exit \"$mode\" ;;\n"
    "esac\n";

// If the file cannot be opened, the stream fails and nothing is written; no error is reported.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

PluginSandbox& PluginSandbox::get() {
  // Deliberately never deleted, so it outlives the exit handler; the handler's own get() call
  // returns this same object.
  static PluginSandbox* sandbox = new PluginSandbox;
  // The static initializer registers the exit handler only on the first call, after the sandbox
  // exists; removal errors are ignored at exit.
  static const int cleanup = atexit([] {
    boost::system::error_code ignored;
    fs::remove_all(get().root_, ignored);
  });
  (void)cleanup;
  return *sandbox;
}

PluginSandbox::PluginSandbox() {
  // unique_path replaces each % with a random hex digit, so separate test processes get separate
  // roots.
  root_ = (fs::temp_directory_path() / fs::unique_path("zvk-plugin-%%%%-%%%%-%%%%")).string();
  home_ = root_ + "/home";
  pluginDir_ = root_ + "/plugin";
  // plugInsFolder lies under home_, so this creates home_ as well.
  fs::create_directories(plugInsFolder());
  fs::create_directories(pluginDir_);
  setenv("HOME", home_.c_str(), 1);
  // With XDG_DATA_HOME unset, the per-user data folder falls back to HOME/.local/share, which is
  // where downloadsFolder and logsFolder look.
  unsetenv("XDG_DATA_HOME");
  pluginPath_ = pluginDir_ + "/libzvkinstallplugin.so";
  // copy_file throws if the target exists; the unique root keeps it from existing.
  fs::copy_file(ZVK_INSTALL_PLUGIN_PATH, pluginPath_);
  writeFile(pluginDir_ + "/zvk-installer", kStandInInstaller);
  // The script must be executable for the plug-in to run it.
  chmod((pluginDir_ + "/zvk-installer").c_str(), 0755);
  // Starts in mode "0", so a run that no test has steered exits with status 0.
  resetInstaller();
}

std::string PluginSandbox::downloadsFolder() const {
  return home_ + "/.local/share/Fenno Lark/zvkinstallplugin/downloads";
}

std::string PluginSandbox::logsFolder() const {
  return home_ + "/.local/share/Fenno Lark/zvkinstallplugin/logs";
}

void PluginSandbox::setInstaller(const std::string& mode) {
  // The script reads the mode by command substitution, which drops this line end.
  writeFile(pluginDir_ + "/mode", mode + "\n");
}

// The script checks for this file every 0.05 s, up to 1200 times, in hang mode.
void PluginSandbox::release() { writeFile(pluginDir_ + "/release", ""); }

void PluginSandbox::resetInstaller() {
  // Clearing release too makes the next hang wait again; missing files are ignored.
  for (const char* name : {"arguments", "package", "ran", "ended", "release"}) {
    boost::system::error_code ignored;
    fs::remove(pluginDir_ + "/" + name, ignored);
  }
  setInstaller("0");
}

std::string PluginSandbox::readFile(const std::string& name) const {
  // A file the script never wrote reads as an empty string.
  std::ifstream in((pluginDir_ + "/" + name).c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PluginSandbox::installerArguments() const { return readFile("arguments"); }
std::string PluginSandbox::installedPackage() const { return readFile("package"); }
bool PluginSandbox::installerRan() const { return fs::exists(pluginDir_ + "/ran"); }
bool PluginSandbox::installerEnded() const { return fs::exists(pluginDir_ + "/ended"); }

bool waitUntil(const std::function<bool()>& done) {
  // 1000 polls 5 ms apart make about five seconds, plus whatever `done` itself takes; one last
  // check follows the loop.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    boost::this_thread::sleep_for(boost::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace installer_test
