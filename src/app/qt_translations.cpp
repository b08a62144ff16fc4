#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kel {

QtTranslations::QtTranslations(const QLocale& locale) {
    // "qt_ja" loads qtbase_ja and the other modules' files it lists.
    loaded_ = translator_.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&translator_);
}

QtTranslations::~QtTranslations() {
    if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace kel
