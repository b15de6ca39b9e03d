#pragma once

#include <QString>

class UITextField;

// What a text field asks of and tells its delegate; every operation has a
// default, so a delegate overrides only what it answers.
class UITextFieldDelegate
{
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField*) { return true; }
    virtual void textFieldDidBeginEditing(UITextField*) {}
    virtual void textFieldDidEndEditing(UITextField*) {}
    // The user is about to replace length characters at location by
    // replacement ("" for a deletion); false keeps the text as it is.
    virtual bool textFieldShouldChangeCharactersInRange(UITextField*, int location, int length,
                                                        const QString& replacement)
    {
        return true;
    }
    // Return key; true lets the field end editing.
    virtual bool textFieldShouldReturn(UITextField*) { return true; }
};
