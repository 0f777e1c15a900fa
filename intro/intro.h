// The intro: the graphics phase (the logo scene, fade-in, bounce, flash to white) and
// then the text phase (the advertisement page and the copper bar behind it).
#pragma once

namespace intro {

// The whole script, from the mode switch to the return to DOS. Always returns 0.
int main();

}  // namespace intro
