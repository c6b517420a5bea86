import portalImage from "@/assets/images/links/portal.png";
import rumahBelajarImage from "@/assets/images/links/rumah-belajar.png";
import youtubeImage from "@/assets/images/links/youtube.png";
import noravelImage from "@/assets/images/links/noravel.png";
import meetingImage from "@/assets/images/links/meeting.png";

export interface LinkInternetType {
  name: string;
  image: string;
  url: string;
  is_meeting?: boolean;
}

export const INTERNET_LINKS: ReadonlyArray<LinkInternetType> = [
  { name: "guru.kemdikbud.go.id", image: portalImage, url: "https://guru.kemdikbud.go.id/" },
  { name: "Rumah Belajar", image: rumahBelajarImage, url: "https://belajar.kemdikbud.go.id/" },
  { name: "Youtube", image: youtubeImage, url: "https://www.youtube.com/" },
  { name: "Portal NORAVEL", image: noravelImage, url: "https://noravel.id/" },
];

export const MEETING_LINK: LinkInternetType = {
  name: "Online Meeting",
  image: meetingImage,
  url: "https://meet.jit.si/RuangKelasVarnoNoravel",
  is_meeting: true,
};
