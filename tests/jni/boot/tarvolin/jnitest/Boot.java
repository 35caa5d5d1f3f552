// Loads the host fixture classes through a class loader of their own, as an
// application's classes are: the system class loader (the one a native thread
// sees) cannot find them, so the library must cache them when it loads.
package tarvolin.jnitest;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

public final class Boot {
    public static ClassLoader loader;

    // Makes the loader and lets the fixture NativeUtils load our library.
    public static void start(String fixturesJar, String library) throws Exception {
        loader = new URLClassLoader(new URL[] {new File(fixturesJar).toURI().toURL()}, Boot.class.getClassLoader());
        Class<?> c = Class.forName("com.googleplay.services.NativeUtils", true, loader);
        c.getMethod("loadLibrary", String.class).invoke(null, library);
    }

    public static Class<?> find(String name) throws Exception {
        return Class.forName(name, true, loader);
    }
}
