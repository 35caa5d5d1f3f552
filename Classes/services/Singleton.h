// A process-wide object created on first access. getInstance() builds the one
// instance, then calls its virtual init(); the instance is never destroyed.
#pragma once

template <class T>
class Singleton {
public:
    static T* getInstance() {
        static T* instance = [] {
            T* t = new T();
            t->init();
            return t;
        }();
        return instance;
    }

    virtual bool init() { return true; }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};
