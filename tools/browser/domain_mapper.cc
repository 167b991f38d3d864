/*
 * Holds the vendor domains and the local server URL, and answers two questions about a request
 * URL. matches says whether an http or https URL's host is one of the domains or lies under one.
 * map rewrites such a URL so that it points at the target server.
 */
#include "tools/browser/domain_mapper.h"

namespace zvk {
namespace browser {

DomainMapper::DomainMapper(const QStringList& domains, const QUrl& target) : target_(target) {
  for (const QString& domain : domains) {
    const QString host = normalisedHost(domain);
    // Blank entries are dropped, and so are entries that become empty once trimmed, such as "" or
    // ".". An empty domain would otherwise match any host that ends in a dot-less suffix.
    if (!host.isEmpty()) domains_.append(host);
  }
}

// Host names compare without case, and "example.com." is the same host as
// "example.com".
QString DomainMapper::normalisedHost(const QString& host) {
  QString result = host.trimmed().toLower();
  while (result.endsWith(QLatin1Char('.'))) result.chop(1);
  return result;
}

bool DomainMapper::matches(const QUrl& url) const {
  // Without a usable target there is nowhere to send a request, so nothing matches and every
  // request goes out unchanged.
  if (!target_.isValid() || target_.isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  const QString host = normalisedHost(url.host());
  for (const QString& domain : domains_) {
    // The dot before the domain keeps "badexample.com" from matching "example.com", while
    // "a.b.example.com" still matches.
    if (host == domain || host.endsWith(QLatin1Char('.') + domain)) return true;
  }
  return false;
}

QUrl DomainMapper::map(const QUrl& url) const {
  QUrl mapped(url);
  mapped.setScheme(target_.scheme());
  mapped.setHost(target_.host());
  mapped.setPort(target_.port());
  // User info and fragment belong to the vendor URL and are not sent to the local server.
  mapped.setUserInfo(QString());
  mapped.setFragment(QString());
  return mapped;
}

}  // namespace browser
}  // namespace zvk
