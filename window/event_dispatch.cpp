#include "event_dispatch.h"

#include <QCoreApplication>

namespace kelvaro {

EventDispatch::EventDispatch(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

void EventDispatch::addObserver(QObject* owner, Observer observer) {
    observers_.push_back({owner, std::move(observer)});
}

void EventDispatch::addRule(QObject* owner, Rule rule) { rules_.push_back({owner, std::move(rule)}); }

bool EventDispatch::eventFilter(QObject* watched, QEvent* event) {
    // By index and with the size read each time: a rule may run a nested event
    // loop (an action's error box) that comes back here.
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        if (observers_[i].owner)
            observers_[i].call(watched, event);
    }
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i].owner && rules_[i].call(watched, event))
            return true;
    }
    return false;
}

}  // namespace kelvaro
