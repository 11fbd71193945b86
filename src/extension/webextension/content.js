// Kestrova Dozi's page watcher, injected into every frame.
//
// The top frame's instance keeps the page's state: it finds the login fields (in the page or in a
// same-origin frame), fills them with the login the program knows for the page's address, and
// hands a submitted login to the program. Instances in subframes only report that their document
// finished loading, so the top frame can fill a login frame that came late.

"use strict";

(() => {
  const api = globalThis.browser ?? globalThis.chrome;

  // Runs `action` once the window's document has completely loaded (at once when it has).
  function whenLoaded(action) {
    if (document.readyState === "complete") action();
    else window.addEventListener("load", action, { once: true });
  }

  if (window !== window.top) {
    whenLoaded(() => {
      Promise.resolve(api.runtime.sendMessage({ kind: "frameComplete" })).catch(() => {});
    });
    return;
  }

  const isUserNameInput = (input) => input.type === "text" || input.type === "email";
  const isPasswordInput = (input) => input.type.includes("password");
  const inputsOf = (doc) => doc.getElementsByTagName("input");

  // The document of a frame element when the frame can be reached and has the top page's origin;
  // null otherwise. A frame of another origin is never searched, filled or captured from, even
  // when a relaxed document.domain would let this script into it.
  function sameOriginFrameDocument(frame) {
    try {
      const doc = frame.contentDocument;
      if (!doc || frame.contentWindow.origin !== window.origin) return null;
      return doc;
    } catch {
      return null;
    }
  }

  const framesOf = (doc) => doc.querySelectorAll("iframe, frame");

  // Sets an input's value the way typing would, so scripts that watch the field see the change.
  const nativeValueSetter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  function setInputValue(input, value) {
    nativeValueSetter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
    input.dispatchEvent(new Event("change", { bubbles: true }));
  }

  // The login fields and flags of the current page. A new page gets a new script instance; a page
  // restored from the back-forward cache starts again with a fresh one.
  class PageState {
    loginFieldsFound = false;
    captured = false;
    passwordElement = null;
    userElement = null;
  }

  class PageWatcher {
    state = new PageState();
    setupDone = false;
    // Forms whose events this watcher already follows (at most one subscription per form).
    subscribedForms = new WeakSet();

    start() {
      api.runtime.onMessage.addListener((message) => {
        if (message?.kind === "frameComplete" && this.setupDone) this.onFrameComplete();
        return false;
      });
      window.addEventListener("pageshow", (event) => {
        if (!event.persisted) return;
        this.state = new PageState();
        this.setupAndFill();
      });
      whenLoaded(() => this.setupAndFill());
    }

    setupAndFill() {
      this.setupDone = true;
      this.framesPass();
      this.fill();
    }

    onFrameComplete() {
      this.framesPass();
      this.fill();
    }

    // Looks for a password input among `inputs` (document order). The user element is the last
    // user-name input before it; without one, the user element stays what it was. Returns whether
    // login fields were found on this page, by this search or an earlier one.
    searchLoginFields(inputs) {
      const userNameInputs = [];
      for (const input of inputs) {
        if (isUserNameInput(input)) {
          userNameInputs.push(input);
        } else if (isPasswordInput(input)) {
          this.state.passwordElement = input;
          if (userNameInputs.length > 0) this.state.userElement = userNameInputs.at(-1);
          this.state.loginFieldsFound = true;
          break;
        }
      }
      return this.state.loginFieldsFound;
    }

    // Searches a frame's document, then its own same-origin frames, until login fields are found.
    searchDocument(doc) {
      if (this.searchLoginFields(inputsOf(doc))) {
        this.subscribeForms(doc);
        return;
      }
      for (const frame of framesOf(doc)) {
        const frameDoc = sameOriginFrameDocument(frame);
        if (frameDoc) this.searchDocument(frameDoc);
      }
    }

    // Searches the top page's same-origin frames first; when there is none, or they hold no login
    // fields, the top document itself.
    framesPass() {
      let frameMet = false;
      for (const frame of framesOf(document)) {
        const frameDoc = sameOriginFrameDocument(frame);
        if (!frameDoc) continue;
        frameMet = true;
        this.searchDocument(frameDoc);
      }
      if (!frameMet || !this.state.loginFieldsFound) {
        if (this.searchLoginFields(inputsOf(document))) this.subscribeForms(document);
      }
    }

    // Asks for the page's login and writes it into the login fields; the form is never submitted.
    async fill() {
      if (!this.searchLoginFields(inputsOf(document))) return;
      const state = this.state;
      let reply;
      try {
        reply = await api.runtime.sendMessage({ kind: "get" });
      } catch {
        return;
      }
      if (reply?.ok !== true || state !== this.state) return;
      const { user, password } = reply;
      if (typeof password === "string" && password !== "" && state.passwordElement) {
        setInputValue(state.passwordElement, password);
      }
      if (typeof user === "string" && user !== "" && state.userElement) {
        setInputValue(state.userElement, user);
      }
    }

    subscribeForms(doc) {
      for (const form of doc.forms) {
        if (this.subscribedForms.has(form)) continue;
        this.subscribedForms.add(form);
        // Capture phase, so the page's own handlers cannot hide these events.
        form.addEventListener("submit", () => {
          if (!this.state.captured) this.capture();
        }, true);
        form.addEventListener("click", (event) => this.clickTest(event), true);
        form.addEventListener("keydown", (event) => this.keyTest(event), true);
      }
    }

    clickTest(event) {
      if (this.state.captured) return;
      const element = event.target;
      if (!["INPUT", "BUTTON", "IMG", "A"].includes(element?.tagName)) return;
      if (element.tagName === "INPUT") {
        // A submit input captures through the form's submit event instead; clicking into a text
        // field is no submission, but Enter in it is.
        if (element.type === "submit") return;
        if ((isUserNameInput(element) || isPasswordInput(element)) && event.key !== "Enter") return;
      }
      this.capture();
    }

    keyTest(event) {
      if (this.state.captured || event.key !== "Enter") return;
      const element = event.target;
      if (element?.tagName !== "INPUT") return;
      if (isUserNameInput(element) || isPasswordInput(element)) this.clickTest(event);
    }

    // Reads the login typed into the page and hands it to the program. Never waits and never
    // holds the submission: the message goes out and the page goes on.
    capture() {
      let user = "";
      let password = "";
      for (const input of inputsOf(document)) {
        if (isUserNameInput(input)) user = input.value;
        else if (input.type === "password") password = input.value;
        if (user !== "" && password !== "") break;
      }
      const state = this.state;
      if (password === "" && state.loginFieldsFound && state.passwordElement) {
        // The login form lives in a frame the top document's inputs do not reach.
        password = state.passwordElement.value;
        user = password !== "" && state.userElement ? state.userElement.value : "";
      }
      if (password !== "") {
        Promise.resolve(api.runtime.sendMessage({ kind: "set", user, password })).catch(() => {});
      }
      state.captured = true;
    }
  }

  new PageWatcher().start();
})();
