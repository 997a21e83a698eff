#pragma once

#include "DocumentEngines.h"

#include <QObject>

// The document engines as a plug-in (poppler, tesseract, leptonica), loaded by DocumentEngineLoader on first
// use.
class DocumentEnginesPlugin : public QObject, public DocumentEngines
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DocumentEngines_iid FILE "documents.json")
    Q_INTERFACES(DocumentEngines)
public:
    std::unique_ptr<Pdf> openPdf(const QString &path) override;
    std::unique_ptr<Recogniser> recogniser(const QByteArray &languages) override;
    std::optional<QImage> loadImage(const QString &path) override;
};
