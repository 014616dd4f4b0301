/*
 * Tip boxes: <details class="corvane-tip" data-tip="id"><summary>…</summary>…</details>.
 * Folded tips stay folded on later visits ("corvane-tips-closed"), and "corvane-hide-tips" = "1"
 * hides every tip (the profile's hideTips setting).
 */
(function () {
  'use strict';
  var CLOSED_KEY = 'corvane-tips-closed';
  var HIDE_KEY = 'corvane-hide-tips';

  function readClosed() {
    try {
      var map = JSON.parse(localStorage.getItem(CLOSED_KEY) || '{}');
      return map && typeof map === 'object' && !Array.isArray(map) ? map : {};
    } catch (e) {
      return {};
    }
  }

  function writeClosed(map) {
    try { localStorage.setItem(CLOSED_KEY, JSON.stringify(map)); } catch (e) { /* nothing kept */ }
  }

  function hideAll() {
    try { return localStorage.getItem(HIDE_KEY) === '1'; } catch (e) { return false; }
  }

  function applyCorvaneTipVisibility() {
    if (document.body) document.body.classList.toggle('hide-corvane-tips', hideAll());
  }

  function setOpen(tip, open) {
    if ('open' in tip) tip.open = open;
    else tip.classList.toggle('tip-closed', !open);
  }

  function restoreCorvaneTips(root) {
    var scope = root || document;
    var closed = readClosed();
    var tips = scope.querySelectorAll ? scope.querySelectorAll('.corvane-tip[data-tip]') : [];
    if (scope.matches && scope.matches('.corvane-tip[data-tip]')) tips = [scope].concat(Array.from(tips));
    Array.prototype.forEach.call(tips, function (tip) {
      if (closed[tip.getAttribute('data-tip')]) setOpen(tip, false);
    });
  }

  // Remember the user's own open or fold, by the tip's summary line.
  document.addEventListener('click', function (ev) {
    var summary = ev.target.closest && ev.target.closest('.corvane-tip[data-tip] > summary');
    if (!summary) return;
    var tip = summary.parentElement;
    // The details element toggles after the click; read its state once it has.
    setTimeout(function () {
      var closed = readClosed();
      var id = tip.getAttribute('data-tip');
      if (tip.open) delete closed[id];
      else closed[id] = 1;
      writeClosed(closed);
    }, 0);
  });

  function apply() {
    applyCorvaneTipVisibility();
    restoreCorvaneTips(document);
  }

  window.applyCorvaneTipVisibility = applyCorvaneTipVisibility;
  window.restoreCorvaneTips = restoreCorvaneTips;
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', apply);
  else apply();
  window.addEventListener('pageshow', apply);
})();
