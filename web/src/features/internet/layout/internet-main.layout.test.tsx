import "@/components/testing/dom";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import { ToastAreas } from "@/components/layout/ToastAreas";
import { INTERNET_LINKS, MEETING_LINK } from "../helper/links";
import { COPIED_NOTICE, COPY_FAILED_NOTICE, InternetMainLayout, OPEN_FAILED_TOAST } from "./internet-main.layout";

let restore = () => {};
afterEach(() => restore());

function renderPage(answers: Parameters<typeof installFakeHost>[0] = {}) {
  const host = installFakeHost(answers);
  restore = host.restore;
  render(
    <>
      <InternetMainLayout />
      <ToastAreas />
    </>,
  );
  return host;
}

const cardButton = (name: string) =>
  within(screen.getAllByTestId("link-card").find((card) => within(card).queryByText(name))!).getByRole("button");

async function openMeetingDialog() {
  await userEvent.click(cardButton(MEETING_LINK.name));
  return screen.findByRole("dialog");
}

describe("web-links page", () => {
  it("shows the four links and then the meeting card, each with its button", () => {
    renderPage();
    const cards = screen.getAllByTestId("link-card");
    expect(
      cards.map((card) => [
        within(card).getByRole("img").getAttribute("alt"),
        within(card).getByRole("button").textContent,
      ]),
    ).toEqual([...INTERNET_LINKS.map((link) => [link.name, "Buka Link"]), [MEETING_LINK.name, "Selengkapnya"]]);
  });

  it("opens an ordinary card's link in the system browser", async () => {
    const host = renderPage();
    await userEvent.click(cardButton("Youtube"));
    expect(host.calls).toEqual([{ cmd: "plugin:shell|open", args: { url: "https://www.youtube.com/" } }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  // What the host answers when the desktop has no browser for the link.
  const noBrowser = {
    "plugin:shell|open": () => {
      throw "Operation not supported";
    },
  };

  it.each([
    ["an ordinary card", async () => userEvent.click(cardButton("Youtube"))],
    [
      "the meeting card",
      async () => userEvent.click(within(await openMeetingDialog()).getByRole("button", { name: "Mulai Meeting" })),
    ],
  ])("says so when no browser takes the link of %s", async (_what, open) => {
    const host = renderPage(noBrowser);
    await open();
    expect(await screen.findByText(OPEN_FAILED_TOAST)).toBeInTheDocument();
    expect(host.calls.filter((c) => c.cmd === "plugin:log|log")).toHaveLength(1);
  });

  it("shows the meeting link in a read-only, focused field", async () => {
    renderPage();
    const dialog = await openMeetingDialog();
    expect(within(dialog).getByText("Link Meeting Anda")).toBeInTheDocument();
    const field = within(dialog).getByRole("textbox");
    expect(field).toHaveValue(MEETING_LINK.url);
    expect(field).toHaveAttribute("readonly");
    await waitFor(() => expect(field).toHaveFocus());
  });

  it("copies the link, says so and stays open", async () => {
    const host = renderPage();
    const dialog = await openMeetingDialog();
    await userEvent.click(within(dialog).getByRole("button", { name: "Salin Link" }));
    expect(await screen.findByText(COPIED_NOTICE)).toBeInTheDocument();
    expect(host.calls).toEqual([{ cmd: "plugin:clipboard|write_text", args: { text: MEETING_LINK.url } }]);
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("says the copy failed when the clipboard refuses it", async () => {
    const host = renderPage({
      "plugin:clipboard|write_text": () => {
        throw "clipboard unavailable";
      },
    });
    const dialog = await openMeetingDialog();
    await userEvent.click(within(dialog).getByRole("button", { name: "Salin Link" }));
    expect(await screen.findByText(COPY_FAILED_NOTICE)).toBeInTheDocument();
    expect(screen.queryByText(COPIED_NOTICE)).toBeNull();
    expect(host.calls.filter((c) => c.cmd === "plugin:log|log")).toHaveLength(1);
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("starts the meeting in the browser and closes the dialog", async () => {
    const host = renderPage();
    const dialog = await openMeetingDialog();
    await userEvent.click(within(dialog).getByRole("button", { name: "Mulai Meeting" }));
    expect(host.calls).toEqual([{ cmd: "plugin:shell|open", args: { url: MEETING_LINK.url } }]);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});
