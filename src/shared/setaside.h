#pragma once
// A batch that goes on past a bad item: each item of a list is treated in turn, one that
// fails is set aside with its reason, and the batch ends by naming every item it did not
// treat. One bad file in forty costs neither the files after it nor a second pass.
#include <functional>
#include <string>
#include <vector>

namespace orv {

// An item a batch did not treat, and why.
struct SetAside {
    std::string file;    // the item as the messages name it (a file's full path)
    std::string reason;  // the message of its failure
};

// Items 1 to `count` through `each(i)`, in order. In a batch of two or more items, an item
// whose treatment fails (for any reason but a stop) is set aside under `nameOf(i)` with its
// message, and the batch goes on with the next. A single item's failure, and a stop
// (OperationCancelled), are thrown as they are.
std::vector<SetAside> EachSettingAside(int count, const std::function<std::string(int)>& nameOf,
                                       const std::function<void(int)>& each);

// The words a batch's end uses: what was done to an item ("converted", "measured",
// "treated") and what an item is called, one and many.
struct BatchWords {
    std::string done = "converted";
    std::string one = "file";
    std::string many = "files";
};

// The message that ends a batch with items set aside: how many of `count` were not treated,
// each with its reason, and how many were.
std::string SetAsideMessage(const std::vector<SetAside>& aside, int count,
                            const BatchWords& words = {});
// Its status line, each item by its file name:
// "Convert: 4 of 5 files converted; not converted: e.txt."
std::string SetAsideLine(const std::string& step, const std::vector<SetAside>& aside, int count,
                         const BatchWords& words = {});

}  // namespace orv
