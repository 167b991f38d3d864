#ifndef TOOLS_BROWSER_ORIGINAL_URL_REPLY_H_
#define TOOLS_BROWSER_ORIGINAL_URL_REPLY_H_

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zvk {
namespace browser {

// A reply to a request that was sent somewhere else, which shows the page the
// request and URL it asked for. The engine takes a document's URL, and so the
// page's location and security origin, from its reply; without this wrapper a
// mapped vendor page would believe it was loaded from the local server.
// Everything else (headers, status, data, errors, progress) comes from the
// inner reply, which this object owns.
class OriginalUrlReply : public QNetworkReply {
  Q_OBJECT

 public:
  OriginalUrlReply(QNetworkReply* inner, const QNetworkRequest& original,
                   QNetworkAccessManager::Operation operation, QObject* parent);

  void abort() override;
  void close() override;
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;
  void setReadBufferSize(qint64 size) override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;

 private slots:
  void copyMetaData();
  void forwardReadyRead();
  void forwardError(QNetworkReply::NetworkError code);
  void forwardFinished();

 private:
  void copyHeadersAndAttributes();
  // Headers, attributes, error and the finished flag of the inner reply.
  void adoptFinishedState();

  QNetworkReply* inner_;
  bool metaDataAnnounced_ = false;  // metaDataChanged emitted
  bool finishedForwarded_ = false;
};

}  // namespace browser
}  // namespace zvk

#endif  // TOOLS_BROWSER_ORIGINAL_URL_REPLY_H_
