#ifndef TOOLS_BROWSER_DOMAIN_MAPPER_H_
#define TOOLS_BROWSER_DOMAIN_MAPPER_H_

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zvk {
namespace browser {

// Decides which requests belong to the vendor's sites and where they go
// instead: a host matches when it is one of the domains or a subdomain of one
// ("www.example.com" matches "example.com"; "badexample.com" does not).
// Mapping keeps path and query and replaces scheme, host and port with the
// local server's, so http and https pages are both served by one plain server.
class DomainMapper {
 public:
  DomainMapper(const QStringList& domains, const QUrl& target);

  bool matches(const QUrl& url) const;
  QUrl map(const QUrl& url) const;

  const QStringList& domains() const { return domains_; }
  const QUrl& target() const { return target_; }

 private:
  static QString normalisedHost(const QString& host);

  QStringList domains_;
  QUrl target_;
};

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_DOMAIN_MAPPER_H_
