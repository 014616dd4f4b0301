// For pages whose content is complete without a tool script: show the page at once.
(function () {
  'use strict';
  if (typeof window.corvaneReveal === 'function') window.corvaneReveal();
  else document.documentElement.classList.remove('booting');
})();
