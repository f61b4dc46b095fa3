#pragma once
// Qt Quick's own save dialog (shown where the desktop offers none) as a save dialog should
// behave, which Qt 6.4's does not by itself: it opens with the suggested name in its name
// field, ready to save; a typed name counts at once, without Enter; a file picked in the list
// gives its name; the name stays when the user moves to another folder; and Enter in the
// name field presses Save, as a desktop's save dialog does. Put one in a
// FileDialog of the SaveFile mode and set fileName before each open. A desktop's own dialog
// needs none of this: then the keeper finds nothing and stays inactive.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

class FileNameKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The FileDialog (QtQuick.Dialogs) it looks after.
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
    // The suggested name, then the one typed or picked while the dialog is shown.
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    // Qt Quick's own dialog is shown and looked after.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit FileNameKeeper(QObject* parent = nullptr) : QObject(parent) {}
    ~FileNameKeeper() override;

    QObject* dialog() const { return m_dialog; }
    void setDialog(QObject* dialog);
    QString fileName() const { return m_name; }
    void setFileName(const QString& name);
    bool active() const { return m_impl != nullptr; }

    // The file a folder and a name make; none for a name that is blank or names a folder
    // of its own ("a/b"), which is not a file name.
    static QUrl fileIn(const QUrl& folder, const QString& name);

Q_SIGNALS:
    void dialogChanged();
    void fileNameChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void dialogShownOrHidden();
    void folderChanged();
    void selectionChanged();
    void nameEdited();

private:
    void attach();
    void detach();
    // Selects the name in the dialog's current folder.
    void apply();
    // The dialog's own Save button, once the field has taken its Enter.
    void pressSave();

    QPointer<QObject> m_dialog;
    QPointer<QObject> m_impl;
    QPointer<QObject> m_field;
    QMetaObject::Connection m_visible;
    std::vector<QMetaObject::Connection> m_connections;
    QString m_name;
    bool m_applying = false;
};
