#pragma once
// Stands in for the window's SheetHost in tests: records each sheet asked for and answers
// it, at once from a queue or later by hand.
#include "ui/widgets/sheets.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <deque>
#include <optional>

class SheetAnswers {
public:
    explicit SheetAnswers(Sheets& sheets)
    {
        m_connection = QObject::connect(&sheets, &Sheets::requested, [this](SheetRequest* request) {
            asked.append(request->source());
            properties.append(request->properties());
            if (!m_queue.empty()) {
                const QVariant answer = m_queue.front();
                m_queue.pop_front();
                request->finish(answer);
            } else {
                waiting.append(request);
            }
        });
    }
    ~SheetAnswers() { QObject::disconnect(m_connection); }
    SheetAnswers(const SheetAnswers&) = delete;
    SheetAnswers& operator=(const SheetAnswers&) = delete;

    // The next sheet asked for finishes at once with `answer` (null: dismissed).
    void queue(QVariant answer) { m_queue.push_back(std::move(answer)); }

    // Finishes the oldest request still waiting; false when none waits.
    bool answer(const QVariant& value)
    {
        while (!waiting.isEmpty()) {
            QPointer<SheetRequest> request = waiting.takeFirst();
            if (request && !request->isFinished()) {
                request->finish(value);
                return true;
            }
        }
        return false;
    }

    // Every sheet's file and properties, in the order asked.
    QList<QUrl> asked;
    QList<QVariantMap> properties;
    QList<QPointer<SheetRequest>> waiting;

private:
    std::deque<QVariant> m_queue;
    QMetaObject::Connection m_connection;
};
