#ifndef TOOLS_BROWSER_MAPPING_NETWORK_MANAGER_H_
#define TOOLS_BROWSER_MAPPING_NETWORK_MANAGER_H_

#include <QNetworkAccessManager>

#include "tools/browser/domain_mapper.h"

namespace zvk {
namespace browser {

// The page's network access: requests for the vendor's sites go to the local
// server, while the page (and any plug-in stream, which the engine loads
// through this same manager) keeps seeing the vendor URL.
class MappingNetworkManager : public QNetworkAccessManager {
  Q_OBJECT

 public:
  MappingNetworkManager(const DomainMapper& mapper, bool logRequests, QObject* parent = nullptr);
  ~MappingNetworkManager() override;

 protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                               QIODevice* outgoingData) override;

 private:
  DomainMapper mapper_;
  bool logRequests_;
};

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_MAPPING_NETWORK_MANAGER_H_
