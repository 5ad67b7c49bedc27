// The window's one application-wide event filter. Each event goes first to
// every observer, which may react to it but never stops it, and then to the
// rules in turn until one consumes it. So what watches keys and clicks (the
// hints, the refusal tip) sees each of them whichever rule then takes it, and
// the order in which the window's parts were made does not matter.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QEvent;

namespace kelvaro {

class EventDispatch : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(QObject* watched, QEvent* event)>;
    // Returns true when it consumed the event: no later rule and no receiver gets it.
    using Rule = std::function<bool(QObject* watched, QEvent* event)>;

    explicit EventDispatch(QObject* parent);

    // `owner`'s observer or rule; it stops with `owner`.
    void addObserver(QObject* owner, Observer observer);
    void addRule(QObject* owner, Rule rule);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename F>
    struct Entry {
        QPointer<QObject> owner;
        F call;
    };
    std::vector<Entry<Observer>> observers_;
    std::vector<Entry<Rule>> rules_;
};

}  // namespace kelvaro
