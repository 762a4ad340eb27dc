#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services/ServiceEvent.hpp"

namespace peelora {

struct ConsentToggle {
  std::string id;
  std::string title;
  std::string description;
  bool isOn = false;
};

// The consent dialog as a model: its texts, its toggles found by id, whether it is shown and
// whether it may be dismissed. The menus draw it while isShowing() and call setToggleOn() and
// complete() from the player's input. complete() hides it and raises completed on the calling
// (main) thread with the on/off value of every toggle by id. Main thread only.
class ConsentDialog {
 public:
  using Results = std::map<std::string, bool>;

  ConsentDialog(std::string title, std::string body, std::string acceptLabel,
                std::vector<ConsentToggle> toggles);

  // The game's configured dialog: toggles "TG_AD" (advertising) and "TG_AN" (analytics), both off.
  static ConsentDialog gameDefault();

  // Null when the dialog has no toggle with that id.
  ConsentToggle* findToggleById(const std::string& id);
  // Returns false when there is no such toggle.
  bool setToggleOn(const std::string& id, bool on);

  // dismissible false: the player leaves the dialog only by completing it.
  void show(bool dismissible);
  // Closes without completing; ignored (returns false) while it is not dismissible.
  bool dismiss();
  void complete();

  bool isShowing() const { return showing_; }
  bool isDismissible() const { return dismissible_; }
  const std::string& title() const { return title_; }
  const std::string& body() const { return body_; }
  const std::string& acceptLabel() const { return acceptLabel_; }
  const std::vector<ConsentToggle>& toggles() const { return toggles_; }
  Results results() const;

  ServiceEvent<ConsentDialog&, const Results&>& completed() { return completed_; }

 private:
  std::string title_;
  std::string body_;
  std::string acceptLabel_;
  std::vector<ConsentToggle> toggles_;
  bool showing_ = false;
  bool dismissible_ = true;
  ServiceEvent<ConsentDialog&, const Results&> completed_;
};

}  // namespace peelora
