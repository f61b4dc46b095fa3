#pragma once
// The icon font's glyphs by name. In QML: Text { font.family: Icons.family; text: Icons.home }
// or AppIcon { name: "home" }.
#include <QQmlPropertyMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>

struct IconCode {
    const char* name;
    char32_t code;
};

class Icons {
public:
    Icons() = delete;
    static std::span<const IconCode> table();
    // The glyph of a name in the table; empty for an unknown name.
    static QString glyph(const QString& name);
};

// Icons in QML: "family" and one text property per icon name.
class IconsSingleton : public QQmlPropertyMap {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON
public:
    explicit IconsSingleton(QObject* parent = nullptr);

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;
};
