// A process-wide object created on first access, which then runs its virtual
// init(); it is never destroyed.
#pragma once

template <class T>
class Singleton {
public:
    static T* getInstance() {
        static T* instance = [] {
            T* obj = new T();
            obj->init();
            return obj;
        }();
        return instance;
    }
    virtual bool init() { return true; }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;
};
