// Demo-video boxes (class "tool-demo") point at videos of the web edition, which are not part of
// this program; the shell's style sheet hides them. This keeps any that a page shows anyway
// from trying to load, and lets their close button work.
(function () {
  'use strict';
  function settle(root) {
    Array.prototype.forEach.call((root || document).querySelectorAll('.tool-demo video'), function (v) {
      v.removeAttribute('autoplay');
      v.preload = 'none';
    });
  }
  document.addEventListener('click', function (ev) {
    var close = ev.target.closest && ev.target.closest('.tool-demo [data-demo-close]');
    if (close) close.closest('.tool-demo').hidden = true;
  });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', function () { settle(); });
  else settle();
})();
