#include "tools/browser/mapping_network_manager.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>
#include <string>

#include "tools/httpserver/http_server.h"

namespace fs = boost::filesystem;
using zvk::browser::DomainMapper;
using zvk::browser::MappingNetworkManager;

namespace {

// The browser tool ends with downloads still running when a page sets its
// verdict early; the manager then goes with the page and takes them along.
TEST(MappingNetworkManagerTest, GoesWithMappedDownloadsStillRunning) {
  int argc = 1;
  char name[] = "mapping_network_manager_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  const fs::path root = fs::temp_directory_path() / fs::unique_path("zvk-mapping-%%%%%%%%");
  fs::create_directories(root);
  zvk::httpserver::HttpServer server(root.string());
  std::string error;
  ASSERT_TRUE(server.start(0, &error)) << error;

  const DomainMapper mapper({"fennolark.com"},
                            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
  auto* manager = new MappingNetworkManager(mapper, false);
  // A slow body, and an unmapped request beside it that fails at once.
  QNetworkReply* mapped = manager->get(QNetworkRequest(
      QUrl("http://www.fennolark.com/generated/67108864.bin?fault=trickle:65536/5")));
  manager->get(QNetworkRequest(QUrl("http://unmapped.invalid/x")));

  QEventLoop loop;
  QObject::connect(mapped, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_GT(mapped->bytesAvailable(), 0);
  EXPECT_FALSE(mapped->isFinished());

  delete manager;  // every reply with it, each once
  server.stop();
  fs::remove_all(root);
}

}  // namespace
