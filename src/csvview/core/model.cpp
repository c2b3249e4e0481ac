#include "csvview/core/model.h"

namespace orv {

XYZMatrix& CSVViewModel::EnsureClumpLayer(int k) {
    XYZMatrix& layer = ClumpLayers.at(static_cast<std::size_t>(k));
    if (layer.nx != WorkXLines() || layer.ny != WorkYLines())
        layer.Resize(WorkXLines(), WorkYLines());
    return layer;
}

FolderBatchResult CSVViewModel::RunBatch(const std::vector<std::string>& names,
                                         const std::function<bool(const std::string&)>& step,
                                         Progress& progress) {
    struct Flags {
        CSVViewModel& m;
        explicit Flags(CSVViewModel& model) : m(model) {
            m.AllFilesMode = true;
            m.AllFilesNext = 0;
        }
        ~Flags() {
            m.AllFilesNext = 0;
            m.AllFilesMode = false;
        }
        Flags(const Flags&) = delete;
        Flags& operator=(const Flags&) = delete;
    } flags(*this);
    LastBatch = FolderBatchResult{};
    LastBatch.files = names.size();
    RunFolderBatch(
        names,
        [&](const std::string& name, bool first) {
            AllFilesNext = first ? 0 : -1;  // the first file starts the summaries
            LastBatch.stoppedAt = name;     // until it is through
            if (!step(name)) return false;
            ++LastBatch.done;
            LastBatch.stoppedAt.clear();
            return true;
        },
        progress);
    return LastBatch;
}

}  // namespace orv
