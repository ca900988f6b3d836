/*
 * Keeps one function-local static manager holding the current argument, a map from each argument
 * to its remembered slider time, and the set of live controllers. TimeForArgument both answers and
 * records evaluation times. SetCurrentArgument uses it to save the old argument's time before
 * switching, then revalidates every registered controller.
 */
#include "ArgBasedManager.h"

#include <vector>

#include "ArgLinkCtrl.h"
#include "ArgLinkIds.h"
#include "maxsdk/Interface.h"

ArgBasedManager& ArgBasedManager::Get() {
    static ArgBasedManager manager;
    return manager;
}

Class_ID ArgBasedManager::ClassID() { return arglink::kManagerClassId; }

TimeValue ArgBasedManager::TimeForArgument(int argument, TimeValue t) {
    // Example with current_ 3 and t 50: argument 3 stores and returns 50. An unseen argument 5
    // stores and returns 0, and a seen argument 5 keeps and returns its stored time.
    const TimeValue candidate = argument == current_ ? t : 0;
    auto it = times_.find(argument);
    if (it == times_.end()) {
        times_.emplace(argument, candidate);
        return candidate;
    }
    if (argument == current_) it->second = candidate;
    return it->second;
}

void ArgBasedManager::SetCurrentArgument(int argument) {
    Interface* ip = GetCOREInterface();
    const TimeValue t = ip ? ip->GetTime() : 0;
    // Both calls run before current_ changes, so the old argument records t and the new one yields
    // its remembered time.
    TimeForArgument(current_, t);
    const TimeValue restored = TimeForArgument(argument, t);
    current_ = argument;
    if (toolbar_) toolbar_->ShowArgument(argument);
    // A copy: validation notifies dependents, which may add or drop controllers.
    std::vector<ArgLinkCtrl*> controllers(controllers_.begin(), controllers_.end());
    for (ArgLinkCtrl* c : controllers)
        if (controllers_.count(c)) c->Validate();
    if (ip) ip->SetTime(restored, TRUE);
}

void ArgBasedManager::RegisterController(ArgLinkCtrl* controller) { controllers_.insert(controller); }

void ArgBasedManager::UnregisterController(ArgLinkCtrl* controller) {
    if (controllers_.erase(controller) && controllers_.empty()) Reset();
}

bool ArgBasedManager::RememberedTime(int argument, TimeValue& t) const {
    auto it = times_.find(argument);
    if (it == times_.end()) return false;
    t = it->second;
    return true;
}

void ArgBasedManager::Reset() {
    if (toolbar_) toolbar_->ShowArgument(-1);
    current_ = -1;
    controllers_.clear();
    times_.clear();
}
