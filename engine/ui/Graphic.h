#pragma once
// The base of the drawn widgets (Image, Text). A graphic is drawn in its
// object's widget rect with `color`, multiplied by the tint its button or
// slider gives it; with raycastTarget it also takes the pointer, hiding what
// lies under it. A graphic draws and takes the pointer only while enabled on
// an active object under a canvas.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

enum class GraphicKind { Image, Text };

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    virtual GraphicKind kind() const = 0;

    // Set by a Selectable for its state (normal, highlighted, pressed, disabled).
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    // The colour to draw with: color × tint, per channel.
    Color drawColor() const;
    // Its object's widget rect on the screen now, in pixels.
    ScreenRect rect() const;

protected:
    template <class T>
    static void reflectGraphic(TypeBuilder<T>& b) {
        b.template field<Color>("color", &T::color);
        b.template field<bool>("raycastTarget", &T::raycastTarget);
    }

private:
    Color tint_{1, 1, 1, 1};
};

}  // namespace engine
