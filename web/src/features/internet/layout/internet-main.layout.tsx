import { useState } from "react";
import { toast } from "react-toastify";
import { NOTICE_TOAST_AREA, SectionTitle } from "@/components";
import { failLog } from "@/shared";
import { errorText, openUrl, writeText } from "@/shell";
import { LinkCard } from "../components/LinkCard";
import { ModalLink } from "../components/ModalLink";
import { INTERNET_LINKS, MEETING_LINK, type LinkInternetType } from "../helper/links";

export const COPIED_NOTICE = "Link disalin!";
export const COPY_FAILED_NOTICE = "Link gagal disalin!";
export const OPEN_FAILED_TOAST = "Link tidak dapat dibuka. Pastikan ada browser yang terpasang di komputer ini.";

/** Opens a link in the system browser; a failure (no browser to take it, as a rule) is told and logged. */
export function openInBrowser(url: string): void {
  openUrl(url).catch((error: unknown) => {
    toast.error(OPEN_FAILED_TOAST);
    failLog(`!==== cannot open ${url}: ${errorText(error)} ====!`);
  });
}

/** Copies the link; the notice says whether the clipboard took it. */
export async function copyLink(url: string): Promise<void> {
  try {
    await writeText(url);
    toast(COPIED_NOTICE, { containerId: NOTICE_TOAST_AREA, className: "!rounded-[0.75rem]" });
  } catch (error) {
    toast.error(COPY_FAILED_NOTICE, { containerId: NOTICE_TOAST_AREA, className: "!rounded-[0.75rem]" });
    failLog(`!==== clipboard write failed: ${errorText(error)} ====!`);
  }
}

export function InternetMainLayout() {
  // The meeting card is added when the page is created, after the fixed cards.
  const [links] = useState<LinkInternetType[]>(() => [...INTERNET_LINKS, MEETING_LINK]);
  const [meeting, setMeeting] = useState<LinkInternetType>(MEETING_LINK);
  const [open, setOpen] = useState(false);
  const showMeeting = (link: LinkInternetType) => {
    setMeeting(link);
    setOpen(true);
  };

  return (
    <div className="flex flex-col pb-[2rem]">
      <SectionTitle breadcrumbs={["Dashboard", "Internet"]} title="Internet" />
      <div className="mt-[2rem] grid grid-cols-4 gap-[2rem]">
        {links.map((link) => (
          <LinkCard
            key={link.url}
            data={link}
            isMeeting={link.is_meeting}
            onOpenLink={openInBrowser}
            onShowMeeting={showMeeting}
          />
        ))}
      </div>
      <ModalLink
        open={open}
        onClose={() => setOpen(false)}
        title="Link Meeting Anda"
        value={meeting.url}
        onCopy={() => void copyLink(meeting.url)}
        onOpen={() => openInBrowser(meeting.url)}
      />
    </div>
  );
}
