#include "tools/browser/mapping_network_manager.h"

#include "tools/browser/original_url_reply.h"
#include "tools/browser/output.h"

namespace zvk {
namespace browser {

MappingNetworkManager::MappingNetworkManager(const DomainMapper& mapper, bool logRequests,
                                             QObject* parent)
    : QNetworkAccessManager(parent), mapper_(mapper), logRequests_(logRequests) {}

// The base destructor deletes every reply it finds among all its descendants,
// one after the other; a wrapper's inner reply is among them, and the wrapper
// deletes it too. The wrappers (and with them their inner replies) go first,
// so the base finds only the replies that are its own.
MappingNetworkManager::~MappingNetworkManager() {
  qDeleteAll(findChildren<OriginalUrlReply*>(QString(), Qt::FindDirectChildrenOnly));
}

QNetworkReply* MappingNetworkManager::createRequest(Operation operation,
                                                    const QNetworkRequest& request,
                                                    QIODevice* outgoingData) {
  if (!mapper_.matches(request.url())) {
    if (logRequests_) printLine(Channel::kOut, "request: " + request.url().toString());
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
  }
  QNetworkRequest mapped(request);
  mapped.setUrl(mapper_.map(request.url()));
  if (logRequests_) {
    printLine(Channel::kOut,
              "request: " + request.url().toString() + " -> " + mapped.url().toString());
  }
  QNetworkReply* inner = QNetworkAccessManager::createRequest(operation, mapped, outgoingData);
  return new OriginalUrlReply(inner, request, operation, this);
}

}  // namespace browser
}  // namespace zvk
