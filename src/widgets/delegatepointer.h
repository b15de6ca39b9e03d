#pragma once

#include <QObject>
#include <QPointer>

// A delegate that the widget does not own: reads as null once the delegate,
// when it is a QObject, has been destroyed, so a gone screen is never called.
template <typename T>
class DelegatePointer
{
public:
    DelegatePointer() = default;
    DelegatePointer(T* delegate) { *this = delegate; }   // NOLINT: implicit on purpose
    DelegatePointer& operator=(T* delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject*>(delegate);
        m_guarded = m_object != nullptr;
        return *this;
    }
    T* get() const
    {
        if (m_guarded && !m_object)
            return nullptr;
        return m_delegate;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_guarded = false;
};
