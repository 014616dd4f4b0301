/*
 * One-question feedback boxes:
 *   <div class="poll-box" data-poll="id"> question, buttons with data-answer="…",
 *     an optional element .poll-thanks and an optional close button [data-poll-close] </div>
 * The answer and the closed state stay in local storage ("corvane-poll:" + id); answers never
 * leave the device.
 */
(function () {
  'use strict';
  var PREFIX = 'corvane-poll:';

  function read(id) {
    try {
      var v = JSON.parse(localStorage.getItem(PREFIX + id) || '{}');
      return v && typeof v === 'object' ? v : {};
    } catch (e) {
      return {};
    }
  }

  function write(id, state) {
    try { localStorage.setItem(PREFIX + id, JSON.stringify(state)); } catch (e) { /* not kept */ }
  }

  function show(box) {
    var state = read(box.getAttribute('data-poll'));
    var answered = typeof state.answer === 'string';
    box.classList.toggle('answered', answered);
    box.classList.toggle('closed', state.closed === true);
    Array.prototype.forEach.call(box.querySelectorAll('[data-answer]'), function (b) {
      b.setAttribute('aria-pressed', String(answered && b.getAttribute('data-answer') === state.answer));
    });
  }

  document.addEventListener('click', function (ev) {
    var box = ev.target.closest && ev.target.closest('.poll-box[data-poll]');
    if (!box) return;
    var id = box.getAttribute('data-poll');
    var answer = ev.target.closest('[data-answer]');
    var close = ev.target.closest('[data-poll-close]');
    if (!answer && !close) return;
    var state = read(id);
    if (answer) state.answer = answer.getAttribute('data-answer');
    if (close) state.closed = true;
    write(id, state);
    show(box);
  });

  function init() {
    Array.prototype.forEach.call(document.querySelectorAll('.poll-box[data-poll]'), show);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
  else init();
})();
