/*
 * Page shell, first script in every page's head. It is a classic script so that what must hold
 * before the first paint (hiding the web edition's parts) happens at once; everything that
 * works on the parsed page lives in the module lib/shell.js, loaded from here.
 */
(function () {
  'use strict';
  if (window.__plenkShell) return;

  var HIDE = [
    // Account and plan controls of the web edition: there is one local user with everything.
    '[data-user-chip]', '[data-plan-chip]', '[data-logout]', '[data-anon-only]', '.nav-plenk',
    // Links that lead nowhere offline: in the navigation, and any styled as a button.
    '.nav [data-plenk-link]', '[data-plenk-link].btn', '[data-plenk-link].button',
    // Tool controls that need the internet or an account.
    '#fLinkBtn', '#addToCalendar', '#addToCalendar + button', '#savePlan', '#reminders',
    '.card:has(#reminders)', '.section-head:has(+ .card #reminders)', '#ddAlertsWrap',
    '[data-tile="reminders"]', '[data-tile="alerts"]', '#photoBtn', '#photoHint',
    '#shareProject', '#sharePlant', '#usage', '.logs-switch', '.tool-demo'
  ];

  var style = document.createElement('style');
  style.id = 'plenkShellStyle';
  style.textContent = HIDE.join(',\n') + ' { display: none !important; }\n';
  (document.head || document.documentElement).appendChild(style);

  var here = document.currentScript && document.currentScript.src;
  var moduleUrl = new URL('lib/shell.js', here || new URL('assets/', location.href)).href;

  // Tests and page scripts can wait for the shell's parsed-page work through this promise.
  window.__plenkShell = import(moduleUrl)
    .then(function (shell) { return shell.startShell(); })
    .catch(function (err) {
      console.error('The page shell could not start', err);
      var root = document.documentElement;
      // Never leave a page hidden behind the loader because the shell failed.
      if (root.hasAttribute('data-plenk-static')) {
        if (typeof window.corvaneReveal === 'function') window.corvaneReveal();
        else root.classList.remove('booting');
      }
    });
})();
