#include "feed/fetch/picture_fetch.h"

#include "feed/fetch/picture_loader.h"
#include "feed/fetch/temp_registry.h"

namespace vs {

PictureAnswer FetchPicture(Fetcher& fetcher, const PictureAsk& ask)
{
    PictureAnswer answer;
    std::optional<DiskEntry> entry = ask.disk ? ask.disk->read(ask.key, ask.now) : std::nullopt;
    if (entry) {
        answer.picture = LoadPictureBytes(entry->payload, kShownPictureSize, ask.devicePixelRatio);
        if (answer.picture.isNull()) {
            ask.disk->remove(ask.key);
            entry.reset();
        }
        answer.cached = !answer.picture.isNull();
        answer.cachedValidators = entry ? entry->validators : FetchValidators{};
        answer.cachedFreshUntil = entry ? entry->freshUntil : 0;
    }
    if (entry && (entry->freshUntil > ask.now || !ask.network)) {
        answer.asked = false;
        answer.result.outcome = FetchOutcome::NotModified;
        return answer;
    }
    if (!ask.network)
        return answer;  // not kept: no picture for now
    ScopedTempFile file(ask.tempFile);
    answer.result = fetcher.fetch(ask.address, file.path(), entry ? entry->validators : ask.held);
    if (answer.result.outcome == FetchOutcome::Stored) {
        answer.picture = LoadPicture(file.path(), kShownPictureSize, ask.devicePixelRatio);
        answer.cached = false;
    }
    return answer;
}

}  // namespace vs
