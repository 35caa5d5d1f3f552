// Process-wide objects: the first getInstance() creates the one object and then
// runs its virtual init(); the object is never destroyed. Frame thread only.
#pragma once

template <class T>
class Singleton {
public:
    static T* getInstance() {
        if (!instance_) {
            // Set before init() so that init() may reach the instance itself.
            instance_ = new T();
            instance_->init();
        }
        return instance_;
    }

    virtual bool init() { return true; }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    inline static T* instance_ = nullptr;
};
