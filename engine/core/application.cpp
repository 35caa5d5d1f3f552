/*
 * Registers the newest Application as the instance and holds the one shared set of context
 * attributes.
 */
#include "engine/core/application.h"

namespace eng {

namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() { g_app = this; }

Application::~Application() {
    // An older object destroyed late must not clear a newer one's registration.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::setGLContextAttrs(const GLContextAttrs& a) { g_attrs = a; }
const GLContextAttrs& Application::getGLContextAttrs() { return g_attrs; }

}  // namespace eng
