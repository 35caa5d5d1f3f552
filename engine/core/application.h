// The application object the platform drives: it asks for the context
// attributes, reports the finished launch, background and foreground, and
// destroys the object at exit. Exactly one exists at a time.
#pragma once

namespace eng {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    // Once, before the platform opens its window (and before the launch): work
    // that needs no window or renderer, such as reading files, may start
    // here on threads of its own and go on while the window opens.
    virtual void applicationWillLaunch() {}
    // Once, when the platform has finished launching. false aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // A platform whose process can end without a background step (a
    // desktop program killed, or losing its window) calls this now and then
    // while the application runs: it writes what changed since its last
    // write, and nothing when nothing did.
    virtual void applicationSaveChanges() {}

    static void setGLContextAttrs(const GLContextAttrs& a);
    static const GLContextAttrs& getGLContextAttrs();
};

}  // namespace eng
