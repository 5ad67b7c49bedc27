#include "kelvaro/front_rules.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace kelvaro::front {
namespace {

using layout::kControls;
using layout::Kind;

constexpr int kCount = static_cast<int>(std::size(kControls));

const layout::Control& At(int index) { return kControls[static_cast<std::size_t>(index)]; }

bool Focusable(const layout::Control& c) {
    return c.kind == Kind::Button || c.kind == Kind::Edit || c.kind == Kind::CheckBox;
}

// The children of `parent` that take part in the tab order, by it.
std::vector<int> OrderedChildren(int parent) {
    std::vector<int> children;
    for (int i = 0; i < kCount; ++i) {
        if (At(i).parent == parent && At(i).kind != Kind::Label && At(i).kind != Kind::Image)
            children.push_back(i);
    }
    std::stable_sort(children.begin(), children.end(), [](int a, int b) { return At(a).tab_order < At(b).tab_order; });
    return children;
}

void CollectStops(int parent, const PageShown& shown, std::vector<int>& out) {
    for (int child : OrderedChildren(parent)) {
        const layout::Control& c = At(child);
        if (!c.enabled)
            continue;
        switch (c.kind) {
            case Kind::PageControl:
                out.push_back(child);  // the tab strip, then the page it shows
                for (int page : OrderedChildren(child)) {
                    if (shown(page))
                        CollectStops(page, shown, out);
                }
                break;
            case Kind::GroupBox:
            case Kind::Form:
                CollectStops(child, shown, out);
                break;
            default:
                if (Focusable(c))
                    out.push_back(child);
                break;
        }
    }
}

bool IsUnder(int control, int ancestor) {
    for (int i = control; i >= 0; i = At(i).parent) {
        if (i == ancestor)
            return true;
    }
    return false;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int IndexOf(std::string_view name) {
    for (int i = 0; i < kCount; ++i) {
        if (name == At(i).name)
            return i;
    }
    return -1;
}

bool OnShownPage(int control, const PageShown& shown) {
    for (int i = control; i >= 0; i = At(i).parent) {
        if (At(i).kind == Kind::TabSheet && !shown(i))
            return false;
    }
    return true;
}

std::vector<int> TabStops(const PageShown& shown) {
    std::vector<int> stops;
    for (int i = 0; i < kCount; ++i) {
        if (At(i).parent < 0)
            CollectStops(i, shown, stops);
    }
    return stops;
}

int NextStop(int from, bool forward, const PageShown& shown) {
    const std::vector<int> stops = TabStops(shown);
    if (stops.empty())
        return -1;
    const auto at = std::find(stops.begin(), stops.end(), from);
    if (at == stops.end())
        return forward ? stops.front() : stops.back();
    const std::size_t n = stops.size();
    const auto pos = static_cast<std::size_t>(at - stops.begin());
    return stops[(pos + (forward ? 1 : n - 1)) % n];
}

int FirstStopOf(int page, const PageShown& shown) {
    for (int stop : TabStops(shown)) {
        if (stop != page && IsUnder(stop, page))
            return stop;
    }
    return -1;
}

char MnemonicOf(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return Upper(caption[i + 1]);
    }
    return 0;
}

int AcceleratorTarget(char letter, const PageShown& shown) {
    if (letter == 0)
        return -1;
    letter = Upper(letter);
    for (int i = 0; i < kCount; ++i) {
        const layout::Control& c = At(i);
        const bool answers =
            c.kind == Kind::Button || c.kind == Kind::CheckBox || (c.kind == Kind::Label && c.buddy >= 0);
        // Captions are the same in both languages.
        if (answers && c.enabled && c.caption_ja && MnemonicOf(c.caption_ja) == letter && OnShownPage(i, shown))
            return i;
    }
    return -1;
}

int EnterTarget(const PageShown& shown) {
    for (int i = 0; i < kCount; ++i) {
        if (At(i).kind == Kind::Button && At(i).is_default && At(i).enabled && OnShownPage(i, shown))
            return i;
    }
    return -1;
}

int HintOwner(int control, bool english) {
    for (int i = control; i >= 0; i = At(i).parent) {
        const char* hint = english ? At(i).hint_en : At(i).hint_ja;
        if (hint && *hint)
            return i;
    }
    return -1;
}

}  // namespace kelvaro::front
