#include "tools/browser/original_url_reply.h"

#include <QTimer>

namespace zvk {
namespace browser {

namespace {

// The reply attributes the engine reads; the others do not apply to a
// plain local server.
const QNetworkRequest::Attribute kCopiedAttributes[] = {
    QNetworkRequest::HttpStatusCodeAttribute,      QNetworkRequest::HttpReasonPhraseAttribute,
    QNetworkRequest::RedirectionTargetAttribute,   QNetworkRequest::SourceIsFromCacheAttribute,
    QNetworkRequest::ConnectionEncryptedAttribute, QNetworkRequest::OriginalContentLengthAttribute,
};

}  // namespace

OriginalUrlReply::OriginalUrlReply(QNetworkReply* inner, const QNetworkRequest& original,
                                   QNetworkAccessManager::Operation operation, QObject* parent)
    : QNetworkReply(parent), inner_(inner) {
  inner_->setParent(this);
  setRequest(original);
  setUrl(original.url());
  setOperation(operation);
  // Unbuffered: the data stays in the inner reply until the engine reads it,
  // so bytesAvailable() and readData() need not keep a second buffer in step.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);

  connect(inner_, &QNetworkReply::metaDataChanged, this, &OriginalUrlReply::copyMetaData);
  connect(inner_, &QNetworkReply::readyRead, this, &OriginalUrlReply::forwardReadyRead);
  connect(inner_, &QNetworkReply::errorOccurred, this, &OriginalUrlReply::forwardError);
  connect(inner_, &QNetworkReply::finished, this, &OriginalUrlReply::forwardFinished);
  connect(inner_, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
  connect(inner_, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
  // A reply that is complete already (a synchronous request, an immediate
  // error) must look complete at once, since a synchronous caller reads it
  // on return; its signals still come, once the caller has connected.
  if (inner_->isFinished()) {
    adoptFinishedState();
    QTimer::singleShot(0, this, &OriginalUrlReply::forwardFinished);
  }
}

void OriginalUrlReply::abort() { inner_->abort(); }

void OriginalUrlReply::close() {
  inner_->close();
  QNetworkReply::close();
}

qint64 OriginalUrlReply::bytesAvailable() const {
  return inner_->bytesAvailable() + QNetworkReply::bytesAvailable();
}

void OriginalUrlReply::setReadBufferSize(qint64 size) {
  QNetworkReply::setReadBufferSize(size);
  inner_->setReadBufferSize(size);
}

qint64 OriginalUrlReply::readData(char* data, qint64 maxSize) {
  const qint64 read = inner_->read(data, maxSize);
  if (read == 0 && inner_->isFinished()) return -1;
  return read;
}

void OriginalUrlReply::copyHeadersAndAttributes() {
  for (const QNetworkReply::RawHeaderPair& header : inner_->rawHeaderPairs())
    setRawHeader(header.first, header.second);
  for (QNetworkRequest::Attribute attribute : kCopiedAttributes) {
    const QVariant value = inner_->attribute(attribute);
    if (value.isValid()) setAttribute(attribute, value);
  }
}

void OriginalUrlReply::copyMetaData() {
  copyHeadersAndAttributes();
  metaDataAnnounced_ = true;
  emit metaDataChanged();
}

void OriginalUrlReply::adoptFinishedState() {
  copyHeadersAndAttributes();
  if (inner_->error() != QNetworkReply::NoError && error() == QNetworkReply::NoError)
    setError(inner_->error(), inner_->errorString());
  setFinished(true);
}

void OriginalUrlReply::forwardReadyRead() {
  if (!metaDataAnnounced_) copyMetaData();
  emit readyRead();
}

void OriginalUrlReply::forwardError(QNetworkReply::NetworkError code) {
  setError(code, inner_->errorString());
  emit errorOccurred(code);
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  // Older users connect to the signal by its previous name.
  emit error(code);
  QT_WARNING_POP
}

void OriginalUrlReply::forwardFinished() {
  if (finishedForwarded_) return;
  finishedForwarded_ = true;
  adoptFinishedState();
  if (!metaDataAnnounced_) {
    metaDataAnnounced_ = true;
    emit metaDataChanged();
  }
  emit readChannelFinished();
  emit finished();
}

}  // namespace browser
}  // namespace zvk
