/*
 * Registers the text's fields on top of the shared graphic ones and rejects sizes that cannot be
 * drawn.
 */
#include "engine/ui/Text.h"

namespace engine {

void Text::reflect(TypeBuilder<Text>& b) {
    reflectGraphic(b);
    b.field("text", &Text::text);
    b.field("font", &Text::font);
    b.field("fontSize", &Text::fontSize);
    b.field("alignment", &Text::alignment);
    b.field("bestFit", &Text::bestFit);
    b.field("minSize", &Text::minSize);
    b.field("maxSize", &Text::maxSize);
    b.check([](Text& t) {
        if (t.fontSize <= 0) throw CheckFailure{"fontSize", "must be greater than 0"};
        // The size limits matter only with bestFit, so they go unchecked without it. Here minSize
        // 10 with maxSize 8 fails, and a positive minSize makes an accepted maxSize positive too.
        if (t.bestFit && t.minSize <= 0) throw CheckFailure{"minSize", "must be greater than 0"};
        if (t.bestFit && t.maxSize < t.minSize)
            throw CheckFailure{"maxSize", "must not be less than minSize"};
    });
}

}  // namespace engine
