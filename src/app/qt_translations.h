// Qt's own texts (file dialog columns, places, standard buttons) in the user's
// language, from the translations installed with Qt, for as long as the object lives.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace kel {

class QtTranslations {
public:
    explicit QtTranslations(const QLocale& locale);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // False when Qt has no translation for the locale (English is then shown).
    bool loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

}  // namespace kel
