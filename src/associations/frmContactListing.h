#pragma once
#include "associations/association_writes.h"
#include "platform/forms/forms.h"

#include <vector>

// "Company Listing": every other company with a tick for each one associated with the shown
// company; saving stores the ticks the user changed.
class frmContactListing : public forms::Form {
public:
    frmContactListing();
    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};   // header picture, the associations window's
    forms::PictureBox Picture1{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::ListBox List1{this};         // with check boxes, in the order filled
    forms::CommandButton Command17{this};  // save
    forms::CommandButton Command5{this};   // close

    // As the list was filled: the company edited, and each entry's company and tick, in the list's order.
    SeenCompany company;
    std::vector<PickedCompany> companies;
    std::vector<bool> tickedAtLoad;

private:
    void Form_Load();
    void Form_Resize();
    void Command17_Click();
    void Command5_Click();
};
