#import <Foundation/Foundation.h>

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/OsServices.h"

namespace zvk {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

class MacOsServices : public OsServices {
 public:
  std::string homeFolder() override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    std::string path = [NSHomeDirectory() UTF8String];
    [pool release];
    return path;
  }

  std::string applicationDataFolder() override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSArray* paths = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory,
                                                         NSUserDomainMask, YES);
    std::string path = [[[paths objectAtIndex:0] stringByAppendingPathComponent:@""] UTF8String];
    [pool release];
    return path;
  }

  void systemLog(const std::string& text) override { syslog(LOG_ERR, "%s", text.c_str()); }

  bool readFirstOutputLine(const std::string& command, size_t max_chars,
                           std::string* line) override {
    line->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::vector<char> buffer(max_chars + 1, '\0');
    if (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) *line = buffer.data();
    pclose(pipe);
    return true;
  }

  int runPackageInstaller(const std::string& package, const std::string& target) override {
    std::string command = "installer -pkg " + quoted(package) + " -target " + quoted(target);
    return system(command.c_str());
  }
};

}  // namespace

const char kPlugInsSubfolder[] = "/Library/Internet Plug-Ins";

OsServices& platformOsServices() {
  static MacOsServices* services = new MacOsServices;
  return *services;
}

}  // namespace zvk
